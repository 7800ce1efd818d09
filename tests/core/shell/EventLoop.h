#pragma once
// The application object and event-loop waits for the shell tests that need queued calls and timers.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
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
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs the loop for `ms` whatever happens.
inline void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

} // namespace EventLoop
