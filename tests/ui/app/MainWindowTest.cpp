#include "ui/app/MainWindow.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"

#include "support/TestLoop.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);
} // namespace

TEST(MainWindow, RunsTheLoginShellInADarkWindow)
{
    qputenv("SHELL", "/bin/sh");
    MainWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), TermSession::main()->displayTitle());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return w.terminal()->childPid() > 0; })) << "the shell never started";

    w.terminal()->sendInput("echo main-$((6*7))\n");
    EXPECT_TRUE(TestLoop::waitUntil([&] { return w.terminal()->screenText().contains("main-42"); }))
        << w.terminal()->screenText().toStdString();

    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_LT(shot.pixelColor(shot.width() - 20, shot.height() - 20).lightness(), 40) << "the window should be dark";

    w.terminal()->sendInput("exit\n");
    EXPECT_TRUE(TestLoop::waitUntil([&] { return w.terminal()->childPid() == 0; }));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return !w.pane()->alive(); }));

    // Return on the dead terminal starts the shell again.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(w.terminal(), &press);
    EXPECT_TRUE(w.pane()->alive());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return w.terminal()->childPid() > 0; }));
}
