/*
 * Takes one window and its child through unshown, shown, minimised, restored and hidden, and
 * checks both overloads of quorVisible along the way. Showing and minimising are waited for, as
 * the window system may answer later.
 */
#include "ui/shell/WindowVisibility.h"

#include "UiLoop.h"
#include "core/shell/VisibilityOverride.h"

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
    // A bare nullptr would fit both pointer overloads, so the casts choose one each.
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

    VisibilityOverride::setAssumeVisible(true);
    EXPECT_TRUE(quorVisible(&window)) << "the override counts a minimised window";
    EXPECT_TRUE(quorVisible(window.windowHandle()));
    EXPECT_FALSE(quorVisible(child)) << "but not a widget that is not shown";
    // The override is static and outlives the window. Left on, it would make the following wait
    // pass without the window being exposed.
    VisibilityOverride::setAssumeVisible(false);

    window.showNormal();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return quorVisible(&window); }));
    window.hide();
    EXPECT_FALSE(quorVisible(&window));
}
