#include "TestApp.h"

#include "support/TestLoop.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// One QApplication for the whole test process, made before the first test and gone before main()
// returns. Without a display (a developer's shell) the tests still run offscreen.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ui_term_tests";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};

[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

namespace TestApp {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    return TestLoop::waitUntil(done, timeoutMs);
}

bool settle(TerminalView& view, int timeoutMs)
{
    return waitUntil([&] { return !view.framePending(); }, timeoutMs);
}

QStringList childEnvironment()
{
    return {QStringLiteral("TERM=xterm-256color"), QStringLiteral("LANG=C.UTF-8"),
            QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"), QStringLiteral("HOME=/tmp"), QStringLiteral("PS1=$ ")};
}

} // namespace TestApp
