#pragma once
// The QApplication of the shell widget tests and event-loop waits.
#include "support/TestLoop.h"

#include <QApplication>
#include <cstdlib>
#include <functional>

namespace UiLoop {

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "ui_widgetkit_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* const instance = [] {
        if (!std::getenv("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// Runs the loop until `done` holds or `timeoutMs` passes; returns whether it held.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    app();
    return TestLoop::waitUntil(done, timeoutMs);
}

inline void spin(int ms)
{
    app();
    TestLoop::spin(ms);
}

} // namespace UiLoop
