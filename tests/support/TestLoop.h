#pragma once
// Event-loop waits shared by the Qt test suites: they spin the loop of whatever application object
// the suite made.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace TestLoop {

// How long a window may take to be shown or focused: the window manager answers in seconds, not
// milliseconds, on a loaded machine or under the sanitizers.
inline constexpr int windowWaitMs = 20000;

// Runs the loop until `done` holds or `timeoutMs` passes; returns whether it held.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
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

// Delivers what is posted now (queued calls, deferred refreshes) without waiting for more.
inline void flush()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs the loop for `ms` whatever happens.
inline void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

// One application object for a whole test executable, made before the first test and deleted before
// main() returns (a static one would be destroyed after Qt's own statics and crash on exit).
// Without a display the suite falls back to the offscreen platform.
template <typename App> class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
            !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quorterm_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            m_app = new App(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    App* m_app = nullptr;
};

} // namespace TestLoop
