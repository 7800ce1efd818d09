/*
 * Runs Poller on the real event loop and checks when its action starts: at once on activation or
 * on a new key, then again after each sleep, as long as the task is active and its owner, if it
 * has one, is on screen. Tests that need an owner already on screen take it from shownWidget, and
 * HeldAction keeps the done callbacks so that a test decides when a run ends. What must happen is
 * awaited with waitUntil; what must not happen is given a fixed spin and the run count is
 * compared. A poller on the stack is declared after its owner, so it is destroyed first.
 */
#include "ui/widgetkit/Poller.h"

#include "UiLoop.h"
#include "ui/widgetkit/WindowVisibility.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A widget on screen, the way a drawer slot shows one.
std::unique_ptr<QWidget> shownWidget()
{
    UiLoop::app();
    auto widget = std::make_unique<QWidget>();
    widget->resize(200, 100);
    widget->show();
    EXPECT_TRUE(UiLoop::waitUntil([&] { return quorVisible(widget.get()); })) << "the window was never exposed";
    return widget;
}

// An action that finishes later, when the test says so, and remembers how its runs lay in time.
struct HeldAction {
    // Callbacks of the runs not yet finished, oldest first.
    std::vector<Poller::Done> pending;
    int runs = 0;
    int concurrent = 0;
    int maxConcurrent = 0;

    Poller::Action action()
    {
        // Captures this, so the HeldAction must stay where it is for as long as a poller may start
        // the action.
        return [this](Poller::Done done) {
            ++runs;
            // Counts the new run before taking the maximum: a second run beside an unfinished one
            // gives 2.
            maxConcurrent = std::max(maxConcurrent, ++concurrent);
            pending.push_back(std::move(done));
        };
    }
    void finishOne()
    {
        ASSERT_FALSE(pending.empty());
        // The callback is taken out of the list and the run counted as ended before done() is
        // called, because done() may start the next run inside the call. That run pushes onto
        // pending, and it would count as overlapping if concurrent were still 1.
        Poller::Done done = std::move(pending.front());
        pending.erase(pending.begin());
        --concurrent;
        done();
    }
};

} // namespace

TEST(Poller, RunsOnlyWhileActive)
{
    auto widget = shownWidget();
    Poller poller(widget.get());
    int runs = 0;
    poller.poll(0.02, false, QStringLiteral("k"), [&] { ++runs; });
    // Ten intervals of 20 ms, long enough for a wrongly started task to show.
    UiLoop::spin(200);
    EXPECT_EQ(runs, 0) << "an inactive task never runs";
    EXPECT_EQ(poller.identity(), "false|k");

    poller.poll(0.02, true, QStringLiteral("k"), [&] { ++runs; });
    // No event loop turn lies between poll and this check, so the first run happens inside poll
    // itself.
    EXPECT_EQ(runs, 1) << "activating runs the action at once";
    EXPECT_EQ(poller.identity(), "true|k");
    EXPECT_TRUE(UiLoop::waitUntil([&] { return runs >= 4; })) << "and then again every interval";

    poller.poll(0.02, false, QStringLiteral("k"), [&] { ++runs; });
    const int stoppedAt = runs;
    UiLoop::spin(200);
    EXPECT_EQ(runs, stoppedAt);
    EXPECT_FALSE(poller.isRunning());
}

TEST(Poller, ANewKeyRestartsAtOnceAndANewIntervalDoesNot)
{
    auto widget = shownWidget();
    Poller poller(widget.get());
    std::vector<QString> runs;
    // The action keeps its tag by value and writes to the shared list, so the list tells which
    // action ran and in what order.
    auto action = [&](const QString& tag) { return [&runs, tag] { runs.push_back(tag); }; };

    // With a minute between runs, a further entry in the list can only come from a restart, not
    // from the timer.
    poller.poll(60, true, QStringLiteral("hosts=a"), action("a"));
    EXPECT_EQ(runs, (std::vector<QString>{"a"}));
    // Sleeping now for a minute; the new key must not wait for it.
    poller.poll(60, true, QStringLiteral("hosts=a,b"), action("ab"));
    EXPECT_EQ(runs, (std::vector<QString>{"a", "ab"}));
    // A new interval or a new action under the same identity takes effect with the next run only.
    poller.poll(0.5, true, QStringLiteral("hosts=a,b"), action("interval"));
    // A restart would have run the action at once, so a short spin is enough to show that there
    // was none.
    UiLoop::spin(100);
    EXPECT_EQ(runs, (std::vector<QString>{"a", "ab"}));
}

TEST(Poller, ASlowRunIsNeverOverlappedAndThePeriodCountsFromItsEnd)
{
    auto widget = shownWidget();
    Poller poller(widget.get());
    constexpr double every = 0.05;
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> starts;
    std::vector<qint64> ends;
    int concurrent = 0;
    int maxConcurrent = 0;
    // Each run takes three intervals.
    poller.poll(every, true, QStringLiteral("slow"), [&](Poller::Done done) {
        starts.push_back(clock.elapsed());
        maxConcurrent = std::max(maxConcurrent, ++concurrent);
        // The run ends 150 ms later through a timer. The lambda copies done, since the parameter
        // is gone by then.
        QTimer::singleShot(150, widget.get(), [&, done] {
            --concurrent;
            ends.push_back(clock.elapsed());
            done();
        });
    });
    ASSERT_TRUE(UiLoop::waitUntil([&] { return starts.size() >= 4; }));
    // Stops the task so that no further run starts. The timer of a run still out may not have
    // fired yet, so ends can be one shorter than starts.
    poller.poll(every, false, QStringLiteral("slow"), [] {});
    EXPECT_EQ(maxConcurrent, 1);
    // Compares each start with the end of the run before it. The 50 ms interval must leave a gap
    // of at least 45 ms; counted from the start, a 150 ms run would already have used it up and
    // the gap would be near 0.
    for (size_t i = 1; i < starts.size(); ++i) {
        ASSERT_LE(i, ends.size());
        // Coarse timers may fire up to 5 % early.
        EXPECT_GE(starts[i] - ends[i - 1], static_cast<qint64>(every * 1000 * 0.9)) << "run " << i;
    }
}

TEST(Poller, FromStartTheRunsTimeIsTakenOffTheSleep)
{
    auto widget = shownWidget();
    for (const bool fromStart : {false, true}) {
        SCOPED_TRACE(fromStart ? "from start" : "from end");
        Poller poller(widget.get());
        poller.setFromStart(fromStart);
        int runs = 0;
        // A run of at least 200 ms, then a sleep of what is left of the minute.
        poller.poll(60, true, QStringLiteral("k"), [&](Poller::Done done) {
            ++runs;
            QTimer::singleShot(200, widget.get(), [done] { done(); });
        });
        // Not busy any more means that done was called, and only then is the sleep set.
        ASSERT_TRUE(UiLoop::waitUntil([&] { return runs == 1 && !poller.isBusy(); }));
        // The sleep is a QTimer child of the poller, so its interval can be read instead of
        // waiting out the minute.
        const auto* sleep = poller.findChild<QTimer*>();
        ASSERT_TRUE(sleep && sleep->isActive());
        // From the start, a 200 ms run leaves at most 59800 ms; the run may take longer, so this
        // is an upper bound. From the end, the full 60000 ms remain.
        if (fromStart)
            EXPECT_LE(sleep->interval(), 60000 - 200);
        else
            EXPECT_EQ(sleep->interval(), 60000);
    }
}

TEST(Poller, ARestartWaitsForTheRunStillOut)
{
    auto widget = shownWidget();
    Poller poller(widget.get());
    HeldAction held;
    poller.poll(60, true, QStringLiteral("one"), held.action());
    EXPECT_EQ(held.runs, 1);
    EXPECT_TRUE(poller.isBusy());

    poller.poll(60, true, QStringLiteral("two"), held.action());
    EXPECT_EQ(held.runs, 1) << "the new cycle must not start beside the running one";
    held.finishOne();
    // The run starts within done(), with no turn of the event loop between the two checks.
    EXPECT_EQ(held.runs, 2) << "it starts as soon as the old run returns";
    EXPECT_EQ(held.maxConcurrent, 1);

    // And again for the next restart.
    EXPECT_TRUE(poller.isBusy());
    poller.poll(60, true, QStringLiteral("three"), held.action());
    held.finishOne();
    EXPECT_EQ(held.runs, 3);
    EXPECT_EQ(held.maxConcurrent, 1);
}

TEST(Poller, ADoneCalledTwiceCountsOnce)
{
    auto widget = shownWidget();
    Poller poller(widget.get());
    std::vector<Poller::Done> dones;
    int runs = 0;
    poller.poll(60, true, QStringLiteral("a"), [&](Poller::Done done) {
        ++runs;
        // Keeps a copy of the callback, so that the test can call the same one twice.
        dones.push_back(done);
    });
    poller.poll(60, true, QStringLiteral("b"), [&](Poller::Done done) {
        ++runs;
        dones.push_back(done);
    });
    // The poll with key b has not started its action yet, because run 1 is still out.
    ASSERT_EQ(dones.size(), 1u);
    dones[0](); // ends run 1; the pending restart starts run 2
    ASSERT_EQ(runs, 2);
    dones[0](); // a stray second call must not end run 2
    EXPECT_TRUE(poller.isBusy());
    poller.poll(60, true, QStringLiteral("c"), [&](Poller::Done done) {
        ++runs;
        dones.push_back(done);
    });
    // Had the stray call ended run 2, this poll would have started its action at once and the
    // count would be 3.
    EXPECT_EQ(runs, 2) << "run 2 is still out, so run 3 waits";
}

TEST(Poller, RunsOnlyWhileTheWidgetIsOnScreen)
{
    UiLoop::app();
    QWidget window;
    window.resize(300, 200);
    auto* slot = new QWidget(&window);
    slot->resize(100, 100);
    Poller poller(slot);
    int runs = 0;
    poller.poll(0.02, true, QStringLiteral("k"), [&] { ++runs; });
    UiLoop::spin(150);
    EXPECT_EQ(runs, 0) << "never shown";

    window.show();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return runs >= 2; }));

    slot->hide();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return !poller.isRunning(); }));
    // Read only after the poller has stopped, so a run that came before the hide took effect is
    // not held against it.
    int frozen = runs;
    UiLoop::spin(150);
    EXPECT_EQ(runs, frozen);

    slot->show();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return runs > frozen; })) << "shown again: runs at once";

    // The slot itself stays shown here; only the state of its window changes.
    window.showMinimized();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return !poller.isRunning(); })) << "a minimised window is not on screen";
    frozen = runs;
    UiLoop::spin(150);
    EXPECT_EQ(runs, frozen);

    window.showNormal();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return runs > frozen; }));
    window.hide();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return !poller.isRunning(); }));
}

TEST(Poller, ALateDoneAfterTheWidgetIsGoneIsHarmless)
{
    auto widget = shownWidget();
    HeldAction held;
    // Made with new because the widget owns the poller and deletes it; one on the stack would be
    // destroyed twice.
    auto* poller = new Poller(widget.get());
    poller->poll(0.01, true, QStringLiteral("k"), held.action());
    ASSERT_EQ(held.runs, 1);
    widget.reset(); // takes the poller with it
    // The callback outlives its poller. Calling it now must neither reach the deleted object nor
    // start another run.
    held.finishOne();
    UiLoop::spin(50);
    EXPECT_EQ(held.runs, 1);
}

TEST(Poller, WithoutAnOwnerOnlyActiveGates)
{
    UiLoop::app();
    // With no owner there is no visibility to check, so the first run comes at once.
    Poller poller(nullptr);
    int runs = 0;
    poller.poll(0.02, true, QStringLiteral("model"), [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(UiLoop::waitUntil([&] { return runs >= 3; }));
}

TEST(Poller, OutOfRangeIntervalsAreSafe)
{
    auto widget = shownWidget();
    struct Case {
        const char* name;
        double every;
        bool repeats;
    };
    const Case cases[] = {
        {"negative: no pause", -5, true},
        {"NaN: no pause", std::nan(""), true},
        {"beyond any timer: once per cycle", 1e300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Poller poller(widget.get());
        int runs = 0;
        // The action finishes within its call, so a task without a pause must still return to the
        // event loop between runs, or this poll would never return.
        poller.poll(c.every, true, QStringLiteral("k"), [&] { ++runs; });
        if (c.repeats) {
            EXPECT_TRUE(UiLoop::waitUntil([&] { return runs >= 3; }));
        } else {
            UiLoop::spin(100);
            EXPECT_EQ(runs, 1);
        }
    }
}

TEST(Poller, StopsWhileItsWidgetIsScrolledOutOfView)
{
    UiLoop::app();
    QScrollArea view;
    view.resize(200, 100);
    auto* column = new QWidget;
    column->resize(180, 400);
    auto* top = new QWidget(column);
    // The view is 100 high and the column 400. The top widget covers 0 to 80 and the bottom one
    // 300 to 380, so they are never in view together at this size.
    top->setGeometry(0, 0, 180, 80);
    auto* bottom = new QWidget(column);
    bottom->setGeometry(0, 300, 180, 80);
    view.setWidget(column);
    Poller topPoller(top);
    Poller bottomPoller(bottom);
    int topRuns = 0;
    int bottomRuns = 0;
    topPoller.poll(0.02, true, QStringLiteral("k"), [&] { ++topRuns; });
    bottomPoller.poll(0.02, true, QStringLiteral("k"), [&] { ++bottomRuns; });
    view.show();
    ASSERT_TRUE(UiLoop::waitUntil([&] { return topRuns >= 2; }));
    EXPECT_FALSE(bottomPoller.isRunning()) << "below the visible area";
    EXPECT_EQ(bottomRuns, 0);

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    ASSERT_TRUE(UiLoop::waitUntil([&] { return bottomRuns >= 2; })) << "scrolled into view: runs";
    ASSERT_TRUE(UiLoop::waitUntil([&] { return !topPoller.isRunning(); })) << "scrolled out: stops";
    const int frozen = topRuns;
    UiLoop::spin(150);
    EXPECT_EQ(topRuns, frozen);

    // 420 is more than the column's 400, so nothing is left to scroll.
    view.resize(200, 420);
    ASSERT_TRUE(UiLoop::waitUntil([&] { return topPoller.isRunning() && bottomPoller.isRunning(); }))
        << "a view tall enough for both shows both";
}
