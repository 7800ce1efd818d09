#include "ui/app/MainWindow.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QApplication& app()
{
    static int argc = 1;
    static char name[] = "ui_app_tests";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}
} // namespace

TEST(MainWindow, RunsTheLoginShellInADarkWindow)
{
    app();
    qputenv("SHELL", "/bin/sh");
    MainWindow w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "QuorTerm");
    ASSERT_TRUE(waitFor([&] { return w.terminal()->childPid() > 0; })) << "the shell never started";

    w.terminal()->sendInput("echo main-$((6*7))\n");
    EXPECT_TRUE(waitFor([&] { return w.terminal()->screenText().contains("main-42"); }))
        << w.terminal()->screenText().toStdString();

    const QImage shot = w.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_LT(shot.pixelColor(shot.width() - 20, shot.height() - 20).lightness(), 40) << "the window should be dark";

    w.terminal()->sendInput("exit\n");
    EXPECT_TRUE(waitFor([&] { return w.terminal()->childPid() == 0; }));
}
