// Merging windows back into one through the Window menu, clicked with the pointer as a user does, under a
// window manager.
#include "LiveAppFixture.h"
#include "ui/app/QuorTermApp.h"
#include "ui/chrome/TitleBar.h"
#include "ui/tabs/TabStrip.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

struct WindowMerge : AppTest::LiveApp {
    // Clicks Window ▸ `item` in the menu bar of `window`, once the window manager has made it active.
    static bool clickWindowMenu(QWidget* window, const QString& item)
    {
        if (!QTest::qWaitForWindowActive(window, TestLoop::windowWaitMs))
            return false;
        auto* bar = window->findChild<TitleBar*>();
        QMenuBar* menus = bar ? bar->menuBar() : nullptr;
        if (!menus)
            return false;
        QAction* windowMenu = nullptr;
        for (QAction* action : menus->actions())
            if (action->text().remove(u'&') == QStringLiteral("Window"))
                windowMenu = action;
        QMenu* menu = windowMenu ? windowMenu->menu() : nullptr;
        if (!menu)
            return false;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == item)
                chosen = action;
        if (!chosen)
            return false;
        XdoTool::click(menus, menus->actionGeometry(windowMenu).center());
        if (!TestLoop::waitUntil([&] { return menu->isVisible(); }))
            return false;
        XdoTool::click(menu, menu->actionGeometry(chosen).center());
        return TestLoop::waitUntil([&] { return !menu->isVisible(); });
    }

    // The windows that show a terminal: the main window and the tab windows on screen.
    QList<QWidget*> shownWindows() const
    {
        QList<QWidget*> out;
        if (app->mainWindow()->isVisible())
            out << app->mainWindow();
        for (TabWindow* tab : shownTabWindows())
            out << tab;
        return out;
    }
};

// Four tabs in the main window, the last moved out into a window of its own, then merged back from that
// window: all four are its tabs, and no window is left hidden without a tab to bring it back by.
TEST_F(WindowMerge, MergingFromAMovedOutTabKeepsTheMainTab)
{
    QUORTERM_UNDER_WINDOW_MANAGER(WindowMerge, MergingFromAMovedOutTabKeepsTheMainTab)
    MainWindow* main = launch(options());
    ASSERT_NE(main, nullptr);
    TabCenter& tabs = app->tabs();
    TabWindow* last = nullptr;
    for (int count = 2; count <= 4; ++count) {
        last = openByKeys(QStringLiteral("ctrl+shift+t"));
        ASSERT_NE(last, nullptr);
        ASSERT_TRUE(
            TestLoop::waitUntil([&] { return tabs.all().size() == count && shownWindows() == QList<QWidget*>{last}; }));
        ASSERT_TRUE(processStarted(*last->session()));
    }
    ASSERT_EQ(tabs.members(tabs.groupID(*tabs.mainSession())).size(), 4);

    ASSERT_TRUE(clickWindowMenu(last, QStringLiteral("Move Tab to New Window")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return shownWindows().size() == 2 && last->isVisible(); }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return QApplication::activeWindow() == last; }));
    ASSERT_EQ(tabs.members(tabs.groupID(*last->session())).size(), 1);

    ASSERT_TRUE(clickWindowMenu(last, QStringLiteral("Merge All Windows")));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return shownWindows() == QList<QWidget*>{last}; }))
        << shownWindows().size() << " windows on screen";
    auto* strip = last->findChild<TabStrip*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return strip->chips().size() == 4; }))
        << strip->chips().size() << " chips in the merged window";
    EXPECT_EQ(tabs.groupID(*tabs.mainSession()), tabs.groupID(*last->session()))
        << "the main window is left out, hidden";
}

} // namespace
