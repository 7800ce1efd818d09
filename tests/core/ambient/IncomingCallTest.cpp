/*
 * Drives a call trace through its states with made-up times and seeded generators, so nothing
 * waits for a real clock. makeBar() starts a progress bar at a given moment, tick() moves it by
 * the time since the tick before, and a trace left to itself ends as blocked. reset() ends it from
 * outside as answered or declined. Either way progress returns to zero and a new bar is made;
 * after an answered call that bar stands still until ticks bring the state back to tracing.
 */
#include "core/ambient/IncomingCall.h"

#include "core/theme/BuiltInThemes.h"
#include "core/theme/CyberTheme.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Time = IncomingCall::Time;

// Counts from a fixed base, so results do not depend on when the tests run.
Time at(double seconds)
{
    return Time(std::chrono::seconds(1800000000)) +
           std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(seconds));
}

bool inPool(const QString& caller)
{
    return std::find(IncomingCall::callers.begin(), IncomingCall::callers.end(), caller) != IncomingCall::callers.end();
}

} // namespace

TEST(IncomingCall, AFreshPanelTracesARandomCallerFromZero)
{
    for (quint32 seed = 1; seed <= 50; ++seed) {
        QRandomGenerator random(seed);
        IncomingCall call(at(0), &random);
        call.makeBar(at(0));
        EXPECT_EQ(call.state, IncomingCall::tracing);
        EXPECT_EQ(call.percent(), QStringLiteral("0%"));
        EXPECT_TRUE(inPool(call.caller)) << call.caller.toStdString();
        EXPECT_GE(call.bar.duration, 140);
        EXPECT_LE(call.bar.duration, 220);
        EXPECT_EQ(call.bar.lo, 60);
        EXPECT_EQ(call.bar.hi, 300);
        EXPECT_EQ(call.bar.elapsed, 0);
    }
}

TEST(IncomingCall, ATraceIsBlockedAfterOneToFiveMinutesOfTicks)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        IncomingCall call(at(0), &random);
        call.makeBar(at(0));
        double t = 0;
        double lastProgress = 0;
        // The 400 s limit lies beyond the 300 s a bar may take, so a trace that never ends fails
        // the checks below instead of hanging the test.
        while (call.state == IncomingCall::tracing && t < 400) {
            t += IncomingCall::tickInterval;
            call.tick(at(t));
            // The tick that ends the trace also sets progress back to zero, so the comparison
            // covers only ticks that leave it tracing.
            if (call.state == IncomingCall::tracing) {
                EXPECT_GE(call.progress, lastProgress);
                lastProgress = call.progress;
            }
        }
        EXPECT_EQ(call.state, IncomingCall::blocked);
        EXPECT_GE(t, 60);
        EXPECT_LE(t, 300);
        // Ended at once: 0 %, a new bar from that moment.
        EXPECT_EQ(call.progress, 0);
        EXPECT_EQ(call.bar.elapsed, 0);
        EXPECT_EQ(call.barAt, at(t));
        EXPECT_TRUE(inPool(call.caller));
    }
}

TEST(IncomingCall, AnEndedTraceStandsStillAndReturnsToTracingWithinSeconds)
{
    QRandomGenerator random(9);
    IncomingCall call(at(0), &random);
    call.reset(IncomingCall::answered, at(0));
    EXPECT_EQ(call.state, IncomingCall::answered);
    const QString caller = call.caller;
    const double duration = call.bar.duration;
    int ticks = 0;
    double t = 0;
    while (call.state != IncomingCall::tracing && ticks < 1000) {
        t += IncomingCall::tickInterval;
        call.tick(at(t));
        ++ticks;
        EXPECT_EQ(call.bar.elapsed, 0); // the bar waits while nothing is traced
        EXPECT_EQ(call.percent(), QStringLiteral("0%"));
    }
    EXPECT_EQ(call.state, IncomingCall::tracing);
    EXPECT_LT(ticks, 200);
    // The new trace keeps the caller and the bar made at the end.
    EXPECT_EQ(call.caller, caller);
    EXPECT_EQ(call.bar.duration, duration);
    // This tick comes a quarter second after the one that resumed the trace. An elapsed time of
    // just 0.25 shows that the waiting ticks kept moving the bar's reference time; otherwise part
    // of the wait would be added here.
    call.tick(at(t + 0.25));
    EXPECT_NEAR(call.bar.elapsed, 0.25, 1e-5);
}

TEST(IncomingCall, ButtonsEndTheTraceEveryTime)
{
    QRandomGenerator random(3);
    IncomingCall call(at(0), &random);
    call.makeBar(at(0));
    for (int i = 0; i < 40; ++i)
        call.tick(at(0.25 * (i + 1)));
    ASSERT_GT(call.progress, 0);
    const std::uint64_t before = call.rng.s;
    call.reset(IncomingCall::answered, at(20));
    EXPECT_EQ(call.state, IncomingCall::answered);
    EXPECT_EQ(call.percent(), QStringLiteral("0%"));
    EXPECT_NE(call.rng.s, before); // one draw for the new bar
    EXPECT_EQ(call.barAt, at(20));
    // Resetting to the state already held leaves it answered, and an ended call can go straight to
    // declined with no tracing in between.
    call.reset(IncomingCall::answered, at(21));
    EXPECT_EQ(call.state, IncomingCall::answered);
    call.reset(IncomingCall::declined, at(22));
    EXPECT_EQ(call.state, IncomingCall::declined);
}

TEST(IncomingCall, ALongPauseMovesTheBarByTwoSecondsAtMost)
{
    QRandomGenerator random(5);
    IncomingCall call(at(0), &random);
    call.makeBar(at(0));
    call.tick(at(0.25));
    const double elapsed = call.bar.elapsed;
    // 600 s pass but count as 2, so the bar goes from about 0.25 to 2.25.
    call.tick(at(600.25));
    EXPECT_NEAR(call.bar.elapsed, elapsed + 2, 1e-5);
    call.tick(at(100)); // a clock set back moves nothing
    EXPECT_NEAR(call.bar.elapsed, elapsed + 2, 1e-5);
}

TEST(IncomingCall, PercentAndColours)
{
    QRandomGenerator random(1);
    IncomingCall call(at(0), &random);
    struct Case {
        double progress;
        const char* text;
    };
    // The share is cut, not rounded: 0.999 gives 99% and 0.0099 gives 0%, so an unfinished trace
    // does not read 100%.
    for (const Case& c : {Case{0.999, "99%"}, Case{0, "0%"}, Case{0.5, "50%"}, Case{0.0099, "0%"}}) {
        call.progress = c.progress;
        EXPECT_EQ(call.percent(), QString::fromUtf8(c.text));
    }
    const CyberTheme theme = BuiltInThemes::make().first();
    EXPECT_EQ(IncomingCall::stateColor(theme, IncomingCall::tracing), theme.secondary);
    for (const QString& state : {IncomingCall::blocked, IncomingCall::answered, IncomingCall::declined})
        EXPECT_EQ(IncomingCall::stateColor(theme, state), theme.ok);
}
