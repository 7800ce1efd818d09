// The ping interval: how its setting reads back, its text forms, the sleep between cycles and the wait.
#include "core/network/PingSchedule.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// Checks the arithmetic around the ping interval: reading it from a setting, writing it back, and
// deriving from it the pause between cycles and the wait for an echo. The functions are called
// with plain values, so no test sleeps or pings.
TEST(PingSchedule, ReadsTheIntervalSetting)
{
    struct Case {
        std::optional<QString> text;
        double seconds;
    };
    // Readable numbers are held to 0.5 through 60, so 0.1 gives 0.5 and 120 gives 60. A comma
    // works as the decimal point and one s may follow directly, but "5 s" and "5ss" fall back to
    // 3, as do inf and nan.
    const Case cases[] = {
        {std::nullopt, 3},
        {"", 3},
        {" 5s ", 5},
        {"0,5", 0.5},
        {"2S", 2},
        {"1e1", 10},
        {"-4", 0.5},
        {"0.1", 0.5},
        {"120", 60},
        {"60", 60},
        {"7", 7},
        {"abc", 3},
        {"5 s", 3},
        {"5ss", 3},
        {"inf", 3},
        {"nan", 3},
        {"1e999", 3},
        {"\t1.5\t", 1.5},
        {QStringLiteral("\u00a02\u00a0"), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PingSchedule::interval(c.text), c.seconds) << c.text.value_or("(none)").toStdString();
}

TEST(PingSchedule, WritesTheSettingAndTheMenuLabel)
{
    EXPECT_EQ(PingSchedule::store(3), "3");
    EXPECT_EQ(PingSchedule::store(0.5), "0.5");
    EXPECT_EQ(PingSchedule::store(60), "60");
    EXPECT_EQ(PingSchedule::label(30), "Interval: 30s");
    EXPECT_EQ(PingSchedule::label(0.5), "Interval: 0.5s");
    // Every preset survives the round trip through the settings.
    for (const double preset : PingSchedule::presets)
        EXPECT_EQ(PingSchedule::interval(PingSchedule::store(preset)), preset);
    EXPECT_EQ(PingSchedule::presets, (QList<double>{0.5, 1, 2, 3, 5, 10, 30, 60}));
}

TEST(PingSchedule, SleepsSoCyclesStartEveryInterval)
{
    struct Case {
        double interval, elapsed, sleep;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pause is the interval less the time spent: 3 - 1.2 = 1.8, and 0 after an overrun. A
    // negative or NaN elapsed time counts as none.
    const Case cases[] = {{3, 1.2, 1.8}, {3, 4, 0}, {3, -1, 3}, {3, 0, 3}, {3, nan, 3}, {nan, 1, 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PingSchedule::delay(c.interval, c.elapsed), c.sleep) << c.interval << " " << c.elapsed;
}

TEST(PingSchedule, WaitsOneToTwoSecondsForAnEcho)
{
    struct Case {
        double interval;
        int ms;
    };
    // The interval in milliseconds, held to 1000 through 2000; 1234.5 comes out as 1234. NaN takes
    // the lower bound.
    const Case cases[] = {{0.5, 1000},
                          {0.9, 1000},
                          {1.2345, 1234},
                          {1.5, 1500},
                          {2, 2000},
                          {60, 2000},
                          {std::numeric_limits<double>::quiet_NaN(), 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(PingSchedule::waitMs(c.interval), c.ms) << c.interval;
}
