#include "ui/widgetkit/FrameClock.h"

#include "UiLoop.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WindowVisibility.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

TEST(FrameClock, WaitersOfOnePeriodWakeInTheSameTurnOnOneTimer)
{
    UiLoop::app();
    FrameClock clock;
    QObject first;
    QObject second;
    QObject other;
    bool queuedRan = false;
    bool secondFired = false;
    bool sameTurn = false;
    clock.wait(20, &first, [&] {
        // Runs after the timers of this turn: if the second waiter came before, they shared the turn.
        QMetaObject::invokeMethod(
            &clock, [&] { queuedRan = true; }, Qt::QueuedConnection);
    });
    clock.wait(20, &second, [&] {
        secondFired = true;
        sameTurn = !queuedRan;
    });
    clock.wait(40, &other, [] {});
    EXPECT_EQ(clock.timersRunning(), 2) << "one timer per period";
    ASSERT_TRUE(UiLoop::waitUntil([&] { return secondFired && queuedRan; }));
    EXPECT_TRUE(sameTurn);
    ASSERT_TRUE(UiLoop::waitUntil([&] { return clock.timersRunning() == 0; }))
        << "nobody waits any more: no timer runs";
}

TEST(FrameClock, ACancelledOrDeletedWaiterIsNotCalled)
{
    UiLoop::app();
    FrameClock clock;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    QObject cancelled;
    int calls = 0;
    bool keptFired = false;
    clock.wait(20, gone.get(), [&] { ++calls; });
    clock.wait(20, &cancelled, [&] { ++calls; });
    clock.wait(20, &kept, [&] { keptFired = true; });
    gone.reset();
    clock.cancel(&cancelled);
    ASSERT_TRUE(UiLoop::waitUntil([&] { return keptFired; }));
    EXPECT_EQ(calls, 0);
    clock.wait(20, &cancelled, [&] { ++calls; });
    clock.cancel(&cancelled);
    EXPECT_EQ(clock.timersRunning(), 0) << "the last waiter cancelled stops the timer";
}

namespace {

std::unique_ptr<CyberWidget> shownWidget(FrameClock* clock)
{
    UiLoop::app();
    auto widget = std::make_unique<CyberWidget>(CyberTheme());
    WidgetContext context;
    context.services.frames = clock;
    widget->setContext(context);
    widget->resize(100, 50);
    widget->show();
    EXPECT_TRUE(UiLoop::waitUntil([&] { return quorVisible(widget.get()); }));
    return widget;
}

} // namespace

// Slots animating at one rate share the clock's timer; slower tasks keep their own.
TEST(Poller, FramesOfWidgetsWithAClockRunOnItsTimer)
{
    FrameClock clock;
    auto a = shownWidget(&clock);
    auto b = shownWidget(&clock);
    Poller framesA(a.get());
    Poller framesB(b.get());
    Poller slow(a.get());
    int runsA = 0;
    int runsB = 0;
    framesA.poll(0.03, true, {}, [&] { ++runsA; });
    framesB.poll(0.03, true, {}, [&] { ++runsB; });
    slow.poll(5.0, true, {}, [] {});
    ASSERT_TRUE(UiLoop::waitUntil([&] { return runsA >= 4 && runsB >= 4; }));
    EXPECT_EQ(clock.timersRunning(), 1);

    framesA.poll(0.03, false, {}, [&] { ++runsA; });
    framesB.poll(0.03, false, {}, [&] { ++runsB; });
    EXPECT_EQ(clock.timersRunning(), 0) << "stopped tasks wait on nothing";
    const int stoppedAt = runsA + runsB;
    UiLoop::spin(100);
    EXPECT_EQ(runsA + runsB, stoppedAt);
}

// A wait that changes from run to run aims at a time of its own and keeps its own timer.
TEST(Poller, AChangingWaitDoesNotRunOnTheClock)
{
    FrameClock clock;
    auto widget = shownWidget(&clock);
    Poller poller(widget.get());
    int runs = 0;
    bool onClock = false;
    std::function<void()> run = [&] {
        ++runs;
        onClock = onClock || clock.timersRunning() > 0;
        poller.poll(0.02 + 0.005 * (runs % 3), true, {}, run);
    };
    poller.poll(0.02, true, {}, run);
    ASSERT_TRUE(UiLoop::waitUntil([&] { return runs >= 8; }));
    EXPECT_FALSE(onClock || clock.timersRunning() > 0);
}
