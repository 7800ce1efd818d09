#pragma once
// A session log for tests that only need one to be there: on the test's settings, with no focused tab
// (so it shows no toasts) and a link opener that opens nothing.
#include "core/shell/LinkOpener.h"
#include "core/term/SessionLog.h"

struct TestSessionLog {
    struct NoOpener : LinkOpener {
        bool open(const QUrl&) override { return false; }
        bool reveal(const QUrl&) override { return false; }
    };

    NoOpener opener;
    SessionLog log;

    explicit TestSessionLog(Defaults& defaults) : log(defaults, opener, {}) {}
};
