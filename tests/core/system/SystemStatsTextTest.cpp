/*
 * Pins down the exact text of the stats lines, the limits above which a line turns to alert, the
 * widget settings that control them and the times at which entries fall. The functions under test
 * keep no state between the calls made here, so each case stands alone. Expected bars come from
 * cells(), which is written separately from the bar code it checks.
 */
#include "core/system/SystemStatsText.h"

#include "core/base/TimelineEpoch.h"

#include <gtest/gtest.h>

namespace {

// `full` must lie within 0 to 20 for the bar to keep its 20 cells between the brackets.
QString cells(int full)
{
    return u'[' + QString(full, QChar(0x2588)) + QString(20 - full, QChar(0x2591)) + u']';
}

} // namespace

TEST(SystemStatsText, TwentyCellBar)
{
    struct Case {
        double fraction;
        int full;
    };
    // The fraction is held within 0 to 1 and rounded to the nearest cell: 0.025 * 20 = 0.5 gives
    // one cell, and 0.074 * 20 = 1.48 also gives one. NAN gives an empty bar.
    const Case cases[] = {{0, 0}, {1, 20}, {1.7, 20}, {0.025, 1}, {-0.2, 0}, {0.5, 10}, {0.074, 1}, {NAN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(SystemStatsText::bar(c.fraction), cells(c.full)) << c.fraction;
        EXPECT_EQ(SystemStatsText::bar(c.fraction).size(), 22);
    }
}

TEST(SystemStatsText, RefreshInterval)
{
    struct Case {
        const char* refresh; // nullptr: the key is absent
        double seconds;
    };
    // Absent, blank or unreadable text gives 1 second, and a comma works as the decimal point.
    // Numbers are held within 0.5 to 10; "nan" and "inf" count as numbers, so they end at 0.5 and
    // 10 instead of the default.
    const Case cases[] = {
        {nullptr, 1}, {"", 1},  {"  ", 1},  {"abc", 1},   {"0,5", 0.5}, {"0.1", 0.5},
        {"30", 10},   {"2", 2}, {" 3 ", 3}, {"nan", 0.5}, {"-4", 0.5},  {"inf", 10},
    };
    for (const Case& c : cases) {
        WidgetConfig config;
        if (c.refresh)
            config.insert(SystemStatsText::refreshKey, QString::fromUtf8(c.refresh));
        EXPECT_DOUBLE_EQ(SystemStatsText::interval(config), c.seconds) << (c.refresh ? c.refresh : "(absent)");
    }
}

TEST(SystemStatsText, OffIsExactAndCaseSensitive)
{
    struct Case {
        const char* value;
        bool shown;
    };
    // Spaces around the word are ignored, but its case is not: " off " hides the line while "Off"
    // leaves it shown.
    const Case cases[] = {{nullptr, true}, {"off", false}, {" off ", false}, {"Off", true}, {"no", true}, {"0", true}};
    for (const Case& c : cases) {
        WidgetConfig config;
        if (c.value) {
            config.insert(SystemStatsText::selfCPUKey, QString::fromUtf8(c.value));
            config.insert(SystemStatsText::networkKey, QString::fromUtf8(c.value));
        }
        EXPECT_EQ(SystemStatsText::showsSelfCPU(config), c.shown) << (c.value ? c.value : "(absent)");
        EXPECT_EQ(SystemStatsText::showsExtra(config), c.shown) << (c.value ? c.value : "(absent)");
    }
}

TEST(SystemStatsText, LinesAndStrictThresholds)
{
    using SystemStatsText::Tone;
    // The number is padded to three places, so the line keeps its width from 0% to 100%.
    EXPECT_EQ(SystemStatsText::cpuLine(0.05), QStringLiteral("CPU ") + cells(1) + QStringLiteral("   5%"));
    EXPECT_EQ(SystemStatsText::cpuLine(1), QStringLiteral("CPU ") + cells(20) + QStringLiteral(" 100%"));
    // The limit itself is still ok; only a load above it alerts. The other limits below work the
    // same way.
    EXPECT_EQ(SystemStatsText::cpuTone(0.8), Tone::ok);
    EXPECT_EQ(SystemStatsText::cpuTone(0.81), Tone::alert);

    EXPECT_EQ(SystemStatsText::selfCPULine(0.0427), QStringLiteral("QuorTerm CPU 4.3%"));
    EXPECT_EQ(SystemStatsText::selfCPULine(0.1), QStringLiteral("QuorTerm CPU 10%"));
    // A process using one and a half processors shows 150%, so this figure is not capped at 100%.
    EXPECT_EQ(SystemStatsText::selfCPULine(1.5), QStringLiteral("QuorTerm CPU 150%"));
    EXPECT_EQ(SystemStatsText::selfCPULine(2.0), QStringLiteral("QuorTerm CPU 200%"));
    EXPECT_EQ(SystemStatsText::selfCPUTone(0.5), Tone::ok);
    EXPECT_EQ(SystemStatsText::selfCPUTone(0.51), Tone::alert);

    // 12.3 / 16 * 20 = 15.4, so 15 cells.
    EXPECT_EQ(SystemStatsText::memLine(12.3, 16), QStringLiteral("MEM ") + cells(15) + QStringLiteral(" 12.3/16G"));
    // A total of zero gives an empty bar and, further down, an ok tone, instead of a division by
    // zero.
    EXPECT_EQ(SystemStatsText::memLine(0, 0), QStringLiteral("MEM ") + cells(0) + QStringLiteral(" 0.0/0G"));
    EXPECT_EQ(SystemStatsText::memTone(8.5, 10), Tone::ok);
    EXPECT_EQ(SystemStatsText::memTone(8.6, 10), Tone::alert);
    EXPECT_EQ(SystemStatsText::memTone(3, 0), Tone::ok);

    EXPECT_EQ(SystemStatsText::hostLine(QStringLiteral("forge")), QStringLiteral("HOST forge"));
    EXPECT_EQ(SystemStatsText::clockPattern(true), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(SystemStatsText::clockPattern(false), QStringLiteral("h:mm:ss a"));
}

TEST(SystemStatsText, EntriesFallOnWholeMultiplesOfTheInterval)
{
    // 1000000 seconds is a whole multiple of each interval used below (400000 steps of 2.5), so
    // base itself falls on an entry.
    const QDateTime base = timelineEpoch().addSecs(1000000);
    struct Case {
        qint64 offsetMs;
        double interval;
        qint64 entryMs; // from base
    };
    const Case cases[] = {
        {0, 1, 0},      {900, 1, 0},       {1000, 1, 1000},
        {950, 1, 1000}, // 50 ms early still lands on the next second
        {2300, 2.5, 0}, {2600, 2.5, 2500}, {700, 0.5, 500},
    };
    for (const Case& c : cases) {
        const double interval = c.interval;
        const QDateTime now = base.addMSecs(c.offsetMs);
        // The last argument is how early a call may come and still count for the next entry: 6% of
        // the interval, at most 0.1 s. At 950 ms with a 1 s interval, 950 + 60 passes 1000, so the
        // entry is 1000; at 2300 ms with 2.5 s, 2300 + 100 falls short of 2500, so it stays 0.
        const QDateTime entry = SystemStatsText::entry(now, interval, std::min(0.06 * interval, 0.1));
        EXPECT_EQ(base.msecsTo(entry), c.entryMs) << c.offsetMs << " @ " << c.interval;
        // The wait runs to the entry after this one, not for one interval from now: at 950 ms the
        // entry is 1000, so the wait is 1050 ms. An early call therefore neither repeats an entry
        // nor shifts the later ones.
        EXPECT_EQ(SystemStatsText::untilNext(now, entry, interval),
                  base.msecsTo(entry) + qint64(interval * 1000) - c.offsetMs);
    }
}
