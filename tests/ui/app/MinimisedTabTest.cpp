// A tab window minimised with its own title bar's button and brought back through the window manager,
// then switched away from and chosen again: it comes back on screen, in front, with the keyboard.
#include "LiveAppFixture.h"
#include "ui/tabs/TabChip.h"

#include <QAbstractButton>

namespace {

TabChip* chipFor(const QWidget* window, const TermSession& session)
{
    for (TabChip* chip : window->findChildren<TabChip*>())
        if (chip->item().id == session.id() && chip->isVisible())
            return chip;
    return nullptr;
}

struct MinimisedTab : AppTest::LiveApp {};

} // namespace

TEST_F(MinimisedTab, ATabMinimisedFromItsTitleBarComesBackWhenChosenAgain)
{
    QUORTERM_UNDER_WINDOW_MANAGER(MinimisedTab, ATabMinimisedFromItsTitleBarComesBackWhenChosenAgain)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TabWindow* second = openByKeys(QStringLiteral("ctrl+shift+t"));
    ASSERT_NE(second, nullptr);
    TabWindow* third = openByKeys(QStringLiteral("ctrl+shift+t"));
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(processStarted(*second->session()) && processStarted(*third->session()));

    // How the user goes back to the second tab from the third: its chord, or its chip in the strip.
    struct Case {
        const char* route;
        std::function<void()> back;
    };
    const Case cases[] = {
        {"ctrl+F2", [] { XdoTool::key(QStringLiteral("ctrl+F2")); }},
        {"chip 2",
         [&] {
             if (TabChip* chip = chipFor(third, *second->session()))
                 XdoTool::click(chip, QPoint(12, chip->height() / 2));
         }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        XdoTool::key(QStringLiteral("ctrl+F2"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(second, TestLoop::windowWaitMs));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !third->isVisible() && !main->isVisible(); }));

        auto* minimise = second->findChild<QAbstractButton*>(QStringLiteral("minimise"));
        ASSERT_NE(minimise, nullptr);
        ASSERT_TRUE(settled(minimise));
        XdoTool::click(minimise);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return second->isMinimized(); }));
        // Qt says minimised as soon as it asks; the window manager has done it once the window has lost the
        // keyboard. Activated before that, the request would overtake the minimise and be lost.
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !second->isActiveWindow(); }));
        // Brought back through the window manager, as its window list or a task bar does.
        XdoTool::run({QStringLiteral("windowactivate"), QString::number(second->winId())});
        ASSERT_TRUE(QTest::qWaitForWindowActive(second, TestLoop::windowWaitMs));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !second->isMinimized(); }));

        XdoTool::key(QStringLiteral("ctrl+F3"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(third, TestLoop::windowWaitMs));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !second->isVisible(); }));

        c.back();
        EXPECT_TRUE(QTest::qWaitForWindowActive(second, TestLoop::windowWaitMs))
            << "minimised " << second->isMinimized() << ", shown " << second->isVisible();
        EXPECT_FALSE(second->isMinimized());
        // On the screen, not only in the program's books: the root window shows the tab, not the black
        // desktop that is left once the third tab steps aside.
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !third->isVisible(); }));
        EXPECT_TRUE(TestLoop::waitUntil([&] { return screenMean(second->geometry()) > 0.01; }))
            << "mean " << screenMean(second->geometry());

        // What the user types next runs in the tab on screen.
        const QString marker = QStringLiteral("back%1-").arg(++round);
        XdoTool::type(QStringLiteral("echo %1$((6*7))").arg(marker));
        XdoTool::key(QStringLiteral("Return"));
        EXPECT_TRUE(TestLoop::waitUntil(
            [&] { return second->session()->view()->bufferText().contains(marker + QStringLiteral("42")); }, 10000))
            << focusName();
    }
}
