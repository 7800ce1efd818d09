#pragma once
// The application object and event-loop waits for the shell tests that need queued calls and timers.
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <functional>

namespace EventLoop {

inline QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "core_shell_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *instance;
}

// Runs the loop until `done` holds or `timeoutMs` passes; returns whether it held.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    app();
    return TestLoop::waitUntil(done, timeoutMs);
}

// Runs the loop for `ms` whatever happens.
inline void spin(int ms)
{
    app();
    TestLoop::spin(ms);
}

} // namespace EventLoop
