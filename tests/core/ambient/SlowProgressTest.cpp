/*
 * Drives a progress bar through advance() with made-up clock times and seeded generators, and
 * checks when it fills, stalls and starts over. Whatever the draws add, the value has to stay
 * between elapsed / hi and elapsed / lo. State carries over between calls in the bar's own fields
 * and in the generator's s, which tests compare to show that a call drew nothing. The last test
 * leaves the bar aside and checks how a speed becomes a planned duration.
 */
#include "core/ambient/SlowProgress.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Time = SlowProgress::Time;

Time at(double seconds)
{
    // The large base only puts the times far from the clock's epoch; the tests depend on
    // differences between two results of at(). The cast is needed because a count of double
    // seconds does not convert implicitly to the clock's integer ticks.
    return Time(std::chrono::duration_cast<Time::duration>(std::chrono::duration<double>(1.8e9 + seconds)));
}

SlowProgress widgetBar(double duration = 180)
{
    return SlowProgress{.value = 0, .duration = duration, .elapsed = 0, .speed = 1, .lo = 60, .hi = 300};
}

} // namespace

TEST(SlowProgress, DefaultsMatchTheStoredBar)
{
    const SlowProgress bar;
    EXPECT_EQ(bar.value, 0);
    EXPECT_EQ(bar.duration, 180);
    EXPECT_EQ(bar.lo, 60);
    EXPECT_EQ(bar.hi, 300);
    EXPECT_EQ(bar.speed, 1);
    EXPECT_EQ(bar.stallUntil, SlowProgress::distantPast);
}

TEST(SlowProgress, NonPositiveStepsChangeNothing)
{
    // NaN is in the list because every ordered comparison with it is false, so a guard written as
    // dt <= 0 would let it through and spoil elapsed and value for good.
    for (double dt : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SlowProgress bar = widgetBar();
        bar.value = 0.3;
        bar.elapsed = 50;
        BusyRNG rng(7);
        EXPECT_FALSE(bar.advance(dt, at(0), rng));
        EXPECT_EQ(bar.elapsed, 50);
        EXPECT_EQ(bar.value, 0.3);
        EXPECT_EQ(rng.s, 7u) << "no draw";
    }
}

// Whatever the draws, a fill never completes before lo seconds and always by hi.
TEST(SlowProgress, FillTimeStaysWithinBounds)
{
    struct Case {
        double lo, hi, duration;
    };
    for (const Case c :
         {Case{60, 300, 60}, Case{60, 300, 300}, Case{60, 300, 180}, Case{30, 75, 30}, Case{30, 75, 75}}) {
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            SlowProgress bar{.value = 0, .duration = c.duration, .elapsed = 0, .speed = 1, .lo = c.lo, .hi = c.hi};
            BusyRNG rng(seed);
            double clock = 0;
            int fills = 0;
            double fillStart = 0;
            while (fills < 3) {
                clock += 0.25;
                const double before = bar.elapsed;
                const bool done = bar.advance(0.25, at(clock), rng);
                if (!done) {
                    ASSERT_LT(bar.value, 1);
                    // The two bounds in numbers: with lo 60 and hi 300, a bar that has run 30 s
                    // must stand between 0.1 and 0.5. The tiny tolerance absorbs rounding in the
                    // divisions.
                    ASSERT_GE(bar.value, bar.elapsed / c.hi - 1e-12);
                    ASSERT_LE(bar.value, bar.elapsed / c.lo + 1e-12);
                    ASSERT_LT(bar.elapsed, c.hi) << "must have completed by hi";
                    continue;
                }
                // Completion has already set elapsed back to 0, so the length of the fill is
                // rebuilt from the value read before the call plus this step.
                const double filled = before + 0.25;
                EXPECT_GE(filled, c.lo - 1e-9) << "seed " << seed;
                EXPECT_LE(filled, c.hi + 1e-9) << "seed " << seed;
                EXPECT_NEAR(clock - fillStart, filled, 1e-9);
                EXPECT_EQ(bar.value, 0);
                EXPECT_EQ(bar.elapsed, 0);
                EXPECT_EQ(bar.stallUntil, SlowProgress::distantPast);
                // The finished bar already carries the duration planned for its next fill, and
                // that too must lie within lo and hi.
                EXPECT_GE(bar.duration, c.lo);
                EXPECT_LE(bar.duration, c.hi);
                fillStart = clock;
                ++fills;
            }
        }
    }
}

TEST(SlowProgress, StallDrawsNothingAndTheFloorStillPushes)
{
    SlowProgress bar = widgetBar();
    // The stall ends at 100 s while the steps only reach 8 s, so each call falls inside it. The
    // value then equals the floor alone: after the eighth step elapsed is 4 and the value 4 / 300.
    bar.stallUntil = at(100);
    BusyRNG rng(3);
    for (int step = 1; step <= 8; ++step) {
        EXPECT_FALSE(bar.advance(0.5, at(step), rng));
        EXPECT_EQ(rng.s, 3u);
        EXPECT_DOUBLE_EQ(bar.value, bar.elapsed / 300);
    }
}

// A draw below 0.04 stalls: the next state's unit picks it. Found by search, then checked exactly.
TEST(SlowProgress, StallLengthFollowsLo)
{
    struct Case {
        double lo, hi, longest;
    };
    for (const Case c : {Case{60, 300, 4.0}, Case{30, 75, 2.0}}) {
        int stalls = 0;
        for (std::uint64_t seed = 2; seed < 4000 && stalls < 20; ++seed) {
            BusyRNG probe(seed);
            // The probe starts from the same seed as the generator given to the bar, so its two
            // units foretell the draws that advance() will make. Seeds whose first unit is 0.04 or
            // more cause no stall and are skipped.
            if (probe.unit() >= 0.04)
                continue;
            const double u2 = probe.unit();
            SlowProgress bar{.value = 0, .duration = 50, .elapsed = 0, .speed = 1, .lo = c.lo, .hi = c.hi};
            BusyRNG rng(seed);
            bar.advance(0.25, at(0), rng);
            const double stall = std::chrono::duration<double>(bar.stallUntil - at(0)).count();
            // The cap lo / 15 matters only for the short bar. With lo 60 it is 4.0, which 0.5 +
            // 3.5 * u2 cannot exceed; with lo 30 it is 2.0 and cuts the stall as soon as u2 passes
            // 3/7.
            EXPECT_NEAR(stall, std::min(c.lo / 15, 0.5 + 3.5 * u2), 1e-6);
            EXPECT_GE(stall, 0.5 - 1e-6);
            EXPECT_LE(stall, c.longest + 1e-6);
            EXPECT_DOUBLE_EQ(bar.value, 0.25 / c.hi) << "a stall adds no rate, only the floor";
            ++stalls;
        }
        EXPECT_EQ(stalls, 20);
    }
}

TEST(SlowProgress, AfterCompletionAShortStepDoesNotComplete)
{
    SlowProgress bar = widgetBar();
    // One step of 0.25 takes elapsed to 300.15, past hi, so the fill must end whatever is drawn.
    // The 59 s step after it stays under lo, which caps the new value at 59 / 60.
    bar.elapsed = 299.9;
    bar.value = 0.99;
    BusyRNG rng(11);
    EXPECT_TRUE(bar.advance(0.25, at(0), rng));
    EXPECT_FALSE(bar.advance(59, at(1), rng));
}

TEST(SlowProgress, DurationsCentreBySpeed)
{
    struct Case {
        double speed;
        double centre;
    };
    // The centre falls by 60 for each doubling of the speed: 1 gives 180, 2 gives 120 and 4 gives
    // 60. Speeds beyond 0.25 and 4 stop at the bounds, and a speed that is not finite counts as 1.
    const Case cases[] = {
        {0.25, 300},
        {0.1, 300},
        {1, 180},
        {std::numeric_limits<double>::quiet_NaN(), 180},
        {std::numeric_limits<double>::infinity(), 180},
        {4, 60},
        {9, 60},
        {2, 120},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SlowProgress::baseDuration(c.speed, 60, 300), c.centre, 1e-9) << c.speed;
        BusyRNG rng(5);
        double sum = 0;
        for (int draw = 0; draw < 4000; ++draw) {
            const double d = SlowProgress::plannedDuration(c.speed, 60, 300, rng);
            ASSERT_GE(d, 60);
            ASSERT_LE(d, 300);
            ASSERT_LE(std::fabs(d - c.centre), 40 + 1e-9) << "jitter is a sixth of the span";
            sum += d;
        }
        // Clamping pulls the mean inward at the ends.
        EXPECT_NEAR(sum / 4000, c.centre, c.centre == 180 || c.centre == 120 ? 2.0 : 21.0) << c.speed;
    }
}
