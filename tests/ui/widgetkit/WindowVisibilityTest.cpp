/*
 * Checks quorVisible for windows and widgets as they are shown, hidden, minimised and covered, and
 * how the assumed-visible override changes the answer. The covered case needs a real window
 * manager, so it runs in a child process, where X11VisibilityWatch reports covering through
 * setWindowObscured and a Poller shows that polling follows visibility.
 */
#include "ui/widgetkit/WindowVisibility.h"

#include "UiLoop.h"
#include "platform/X11VisibilityWatch.h"
#include "support/WindowManagerRun.h"
#include "ui/widgetkit/Poller.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

TEST(WindowVisibility, OnlyAShownUnminimisedExposedWindowCounts)
{
    UiLoop::app();
    QWidget window;
    window.resize(200, 100);
    QWidget* child = new QWidget(&window);
    EXPECT_FALSE(quorVisible(&window));
    // The casts choose between the overloads, which a bare nullptr could not do. Both must take
    // null as not visible.
    EXPECT_FALSE(quorVisible(static_cast<const QWindow*>(nullptr)));
    EXPECT_FALSE(quorVisible(static_cast<const QWidget*>(nullptr)));

    window.show();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return quorVisible(&window); }));
    EXPECT_TRUE(quorVisible(window.windowHandle()));
    EXPECT_TRUE(quorVisible(child));
    child->hide();
    EXPECT_FALSE(quorVisible(child)) << "a hidden widget in a visible window";

    window.showMinimized();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return !quorVisible(&window); }));
    EXPECT_FALSE(quorVisible(window.windowHandle()));

    EXPECT_FALSE(windowAssumedVisible(window.windowHandle())) << "off until its owner sets it";
    setWindowAssumedVisible(window.windowHandle(), true);
    EXPECT_TRUE(quorVisible(&window)) << "the override counts a minimised window";
    EXPECT_TRUE(quorVisible(window.windowHandle()));
    // The child was hidden above and stays so; the override replaces the check of the window, not
    // that of the widget.
    EXPECT_FALSE(quorVisible(child)) << "but not a widget that is not shown";
    // Taken back so that the checks below see the window's real state again.
    setWindowAssumedVisible(window.windowHandle(), false);

    window.showNormal();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return quorVisible(&window); }));
    window.hide();
    EXPECT_FALSE(quorVisible(&window));
}

TEST(WindowVisibility, AWindowCoveredWholeByOthersIsNotVisibleAndItsPollsStop)
{
    // The child draws on the window manager's X display; the outer run needs the application only to
    // find its own binary.
    if (WindowManagerRun::inChild())
        qputenv("QT_QPA_PLATFORM", "xcb");
    UiLoop::app();
    QUORTERM_UNDER_WINDOW_MANAGER(WindowVisibility, AWindowCoveredWholeByOthersIsNotVisibleAndItsPollsStop);
    // As the application wires it.
    X11VisibilityWatch watch([](QWindow* window, bool obscured) { setWindowObscured(window, obscured); });
    QWidget below;
    below.resize(300, 200);
    below.show();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return quorVisible(&below); }));
    Poller poller(&below);
    int runs = 0;
    poller.poll(0.05, true, QStringLiteral("ticks"), [&] { ++runs; });
    ASSERT_TRUE(UiLoop::waitUntil([&] { return runs >= 2; })) << "a visible window's poll runs";

    QWidget above;
    above.showFullScreen();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return quorVisible(&above); }));
    ASSERT_TRUE(UiLoop::waitUntil([&] { return !quorVisible(&below); })) << "covered whole, still counted visible";
    EXPECT_TRUE(windowObscured(below.windowHandle()));
    // Exposure alone would still count this window, so it is the obscured flag set by the watch
    // that makes quorVisible false.
    EXPECT_TRUE(below.windowHandle()->isExposed()) << "Qt alone still takes it as exposed";
    // Gives the poll time to stop before the count is read. The 400 ms after that are eight
    // intervals of 50 ms, in which a poll still running would show.
    UiLoop::spin(300);
    const int stopped = runs;
    UiLoop::spin(400);
    EXPECT_EQ(runs, stopped) << "the covered window's poll still runs";

    setWindowAssumedVisible(below.windowHandle(), true);
    EXPECT_TRUE(quorVisible(&below)) << "the override counts a covered window";
    setWindowAssumedVisible(below.windowHandle(), false);

    above.hide();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return quorVisible(&below); })) << "uncovered, still hidden";
    // Compared with the count taken while covered, so the same poll must go on without a new call
    // to poll.
    ASSERT_TRUE(UiLoop::waitUntil([&] { return runs > stopped; })) << "the poll runs again once uncovered";

    // Minimised, then shown again: uncovered from the start.
    below.showMinimized();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return !quorVisible(&below); }));
    below.showNormal();
    // The covering window is hidden by now, so an obscured state left over from before would keep
    // this wait from ending.
    ASSERT_TRUE(UiLoop::waitUntil([&] { return quorVisible(&below); }));
}
