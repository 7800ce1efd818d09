// Alt belongs to the program in the terminal: real keys through the X server under a window manager, into
// the main window with its menu bar, and the proof is what the shell and a raw reader get.
#include "AppTestSupport.h"
#include "XdoTool.h"
#include "support/WindowManagerRun.h"
#include "ui/app/MainWindow.h"
#include "ui/app/QuorTermApp.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

constexpr int lineWaitMs = 20000;

struct AltKeys : AppTest::LaunchFixture {
    ShellTest::ScopedEnv zsh{"SHELL", "/usr/bin/zsh"};
    std::unique_ptr<QuorTermApp> app;

    MainWindow* launch()
    {
        app = std::make_unique<QuorTermApp>(options());
        app->launch();
        MainWindow* main = app->mainWindow();
        if (!QTest::qWaitForWindowActive(main, TestLoop::windowWaitMs))
            return nullptr;
        TermSession& session = *app->tabs().mainSession();
        if (!TestLoop::waitUntil([&] { return session.view() && session.view()->childPid() > 0; }))
            return nullptr;
        return main;
    }

    static bool ranIn(const TermSession& session, const QString& line)
    {
        for (const CommandRecord& record : session.ctx().tracker().records())
            if (record.command == line)
                return true;
        return false;
    }

    static bool typeInto(const TermSession& session, const QString& line)
    {
        XdoTool::type(line);
        XdoTool::key(QStringLiteral("Return"));
        return TestLoop::waitUntil([&] { return ranIn(session, line); }, lineWaitMs);
    }
};

} // namespace

TEST_F(AltKeys, AltAloneAndEveryAltLetterReachTheProgramNotTheMenuBar)
{
    QUORTERM_UNDER_WINDOW_MANAGER(AltKeys, AltAloneAndEveryAltLetterReachTheProgramNotTheMenuBar)
    if (!AppTest::hasZsh())
        GTEST_SKIP() << "needs zsh";
    MainWindow* main = launch();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->findChild<QMenuBar*>(), nullptr) << "the menus this is about";
    TermSession& session = *app->tabs().mainSession();
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo start")));

    // Alt pressed and released alone: the next line still goes to the shell, and Return opens no tab.
    const qsizetype tabs = app->tabs().all().size();
    XdoTool::key(QStringLiteral("alt"));
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo after-alt")));
    EXPECT_EQ(app->tabs().all().size(), tabs);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // Every Alt+letter reaches a raw reader as ESC and the letter (Alt+F and Alt+H name menus).
    const QString reader =
        QStringLiteral("stty raw -echo; printf 'R%sY' EAD; head -c 52 | od -An -tx1 -v | tr -d ' \\n' | sed "
                       "'s/^/ALT[/;s/$/]/'; stty sane; echo");
    XdoTool::type(reader);
    XdoTool::key(QStringLiteral("Return"));
    TerminalView& view = *session.view();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return view.bufferText().contains(QStringLiteral("READY")); }, lineWaitMs));
    std::string expected;
    for (char c = 'a'; c <= 'z'; ++c) {
        XdoTool::key(QStringLiteral("alt+") + QChar(c));
        expected += "1b" + QByteArray(1, c).toHex().toStdString();
    }
    const QString wanted = QStringLiteral("ALT[") + QString::fromStdString(expected) + u']';
    EXPECT_TRUE(TestLoop::waitUntil([&] { return view.bufferText().remove(u'\n').contains(wanted); }, lineWaitMs))
        << view.bufferText().toStdString();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
    EXPECT_EQ(app->tabs().all().size(), tabs);
    ASSERT_TRUE(typeInto(session, QStringLiteral("echo end")));
}
