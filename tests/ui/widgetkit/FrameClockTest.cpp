#include "ui/widgetkit/FrameClock.h"

#include "UiLoop.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WindowVisibility.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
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

// A wait of several frames ends on a beat that a frame waiter shares, not on a wake of its own.
TEST(FrameClock, ALongerWaitEndsOnABeatOfTheFrames)
{
    UiLoop::app();
    FrameClock clock;
    QObject frames;
    QObject feed;
    QElapsedTimer since;
    since.start();
    qint64 fedAt = -1;
    // What ran, in order: f a frame, d the feed, and t for what runs after a turn's timers.
    QString order;
    const auto endOfTurn = [&] {
        QMetaObject::invokeMethod(
            &clock, [&] { order += u't'; }, Qt::QueuedConnection);
    };
    std::function<void()> frame = [&] {
        order += u'f';
        endOfTurn();
        clock.wait(20, &frames, frame);
    };
    clock.wait(20, &frames, frame);
    clock.waitAbout(20, 130, &feed, [&] {
        fedAt = since.elapsed();
        order += u'd';
        endOfTurn();
    });
    EXPECT_EQ(clock.timersRunning(), 1) << "one timer for both";
    ASSERT_TRUE(UiLoop::waitUntil([&] { return fedAt >= 0 && order.endsWith(u't'); }));
    EXPECT_GE(fedAt, 130 - 5) << "no more than a quarter frame early";
    EXPECT_TRUE(order.contains(QStringLiteral("fd")) || order.contains(QStringLiteral("df")))
        << "the feed's beat was a frame's: " << order.toStdString();
    clock.cancel(&frames);
    ASSERT_TRUE(UiLoop::waitUntil([&] { return clock.timersRunning() == 0; }));
}

// Alone, a wait of several frames keeps the timer for the beat it ends on: none of the beats before it
// wakes the program.
TEST(FrameClock, BeatsNobodyWaitsOnDoNotWake)
{
    UiLoop::app();
    FrameClock clock;
    QObject feed;
    QEventLoop loop;
    int wakes = 0;
    bool fed = false;
    clock.waitAbout(10, 300, &feed, [&] {
        fed = true;
        loop.quit();
    });
    const QMetaObject::Connection counting =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakes; });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counting);
    ASSERT_TRUE(fed);
    EXPECT_LT(wakes, 15) << "thirty beats went by";
}

// A task kept on frames runs on the clock's timer, whatever its wait.
TEST(Poller, ATaskOnFramesEndsItsWaitsOnTheClock)
{
    FrameClock clock;
    auto widget = shownWidget(&clock);
    Poller poller(widget.get());
    poller.setOnFrames(20);
    int runs = 0;
    int onClock = 0;
    std::function<void()> run = [&] {
        ++runs;
        poller.poll(0.03 + 0.02 * (runs % 3), true, {}, run);
        // After the run its next wait is set.
        QMetaObject::invokeMethod(
            &clock, [&] { onClock += clock.timersRunning() == 1; }, Qt::QueuedConnection);
    };
    poller.poll(0.03, true, {}, run);
    ASSERT_TRUE(UiLoop::waitUntil([&] { return runs >= 6 && onClock >= 5; }));
    EXPECT_EQ(onClock, runs);
    poller.poll(0.03, false, {}, run);
    EXPECT_EQ(clock.timersRunning(), 0) << "a stopped task waits on nothing";
}

// A key's echo goes out before the drawer's next frame: a beat that comes due while a key waits for its
// echo is held, and comes once the echo is shown; the beats after it keep coming.
TEST(FrameClock, ABeatDueWhileAKeyWaitsForItsEchoComesAfterTheEcho)
{
    UiLoop::app();
    FrameClock clock;
    QObject panel;
    QString order; // f a frame, e the echo shown
    std::function<void()> frame = [&] {
        order += u'f';
        clock.wait(10, &panel, frame);
    };
    clock.hold(600'000); // no limit ends it here: only the echo does
    clock.wait(10, &panel, frame);
    // Timers fire in the order they fall due: this one's is after the frame's beat (at most 15 ms away).
    bool pastTheBeat = false;
    QTimer::singleShot(40, Qt::PreciseTimer, &clock, [&] { pastTheBeat = true; });
    ASSERT_TRUE(UiLoop::waitUntil([&] { return pastTheBeat; }));
    EXPECT_EQ(order, QString()) << "the frame waits for the echo";
    EXPECT_EQ(clock.timersRunning(), 1) << "the held beat is not dropped";
    order += u'e';
    clock.resume();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return order.size() >= 3; }));
    EXPECT_TRUE(order.startsWith(QStringLiteral("eff"))) << order.toStdString();
    clock.cancel(&panel);
}

// A key that is never answered (a password prompt) holds the frames no longer than the hold's limit; a
// resume with no hold, or a second one, changes nothing.
TEST(FrameClock, AnUnansweredKeyHoldsTheFramesUpToTheLimit)
{
    UiLoop::app();
    FrameClock clock;
    QObject panel;
    int frames = 0;
    clock.resume();
    clock.hold(30);
    clock.wait(10, &panel, [&] { ++frames; });
    ASSERT_TRUE(UiLoop::waitUntil([&] { return frames == 1; }));
    clock.resume();
    clock.resume();
    clock.wait(10, &panel, [&] { ++frames; });
    ASSERT_TRUE(UiLoop::waitUntil([&] { return frames == 2; }));
    ASSERT_TRUE(UiLoop::waitUntil([&] { return clock.timersRunning() == 0; }));
}
