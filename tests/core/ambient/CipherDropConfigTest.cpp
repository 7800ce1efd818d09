/*
 * Covers the rotating one-line display from its settings to its timing. The interval and the lines
 * are read from free text with fallbacks, so bad input ends in a default or a limit and not in an
 * error. The display then counts ticks until the interval has passed, moves to another line and
 * starts counting again. Random generators with fixed seeds make the runs repeatable.
 */
#include "core/ambient/CipherDropConfig.h"

#include "core/ambient/CipherDrop.h"

#include <QSet>
#include <gtest/gtest.h>
#include <limits>

TEST(CipherDropConfig, IntervalReadsLooselyAndClamps)
{
    struct Case {
        std::optional<QString> text;
        double expected;
    };
    // Each lower-case s is dropped wherever it stands, so "s1s5s" reads as 15, but a capital S
    // makes the text unreadable and gives the default of 12. A comma works as the decimal point.
    // Numbers too large for a double still clamp by sign, to 120 or 5.
    const Case cases[] = {
        {std::nullopt, 12},
        {QString(), 12},
        {QStringLiteral("20"), 20},
        {QStringLiteral(" 20s "), 20},
        {QStringLiteral("7,5"), 7.5},
        {QStringLiteral("s1s5s"), 15},
        {QStringLiteral("fast"), 12},
        {QStringLiteral("2"), 5},
        {QStringLiteral("500"), 120},
        {QStringLiteral("1e999"), 120},
        {QStringLiteral("-1e999"), 5},
        {QStringLiteral("120S"), 12},
        {QStringLiteral("1e1"), 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CipherDropConfig::interval(c.text), c.expected)
            << c.text.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(CipherDropConfig, StoreWritesTheClampedValue)
{
    struct Case {
        double seconds;
        const char* expected;
    };
    // NaN fails ordinary comparisons, so it needs a fixed outcome: it is stored as the lower
    // limit.
    const Case cases[] = {
        {12, "12"},
        {45, "45"},
        {7.5, "7.5"},
        {1, "5"},
        {1000, "120"},
        {std::numeric_limits<double>::quiet_NaN(), "5"},
        {std::numeric_limits<double>::infinity(), "120"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CipherDropConfig::store(c.seconds), QString::fromUtf8(c.expected)) << c.seconds;
    // The presets must survive storing and reading unchanged, so they have to lie within 5 to 120.
    for (double preset : CipherDropConfig::presets)
        EXPECT_EQ(CipherDropConfig::interval(CipherDropConfig::store(preset)), preset);
}

TEST(CipherDropConfig, LinesAreCutUpperCasedOrThePack)
{
    const QString sixty(60, u'x');
    struct Case {
        QString setting;
        QStringList lines;
    };
    // The setting is split at the bars, then blank parts are dropped and the rest trimmed, put in
    // capitals and cut to 48 characters. If nothing is left, the built-in pack is used, so the
    // result isn't empty.
    const Case cases[] = {
        {QStringLiteral("a| |b|"), {QStringLiteral("A"), QStringLiteral("B")}},
        {QStringLiteral("\tkeep it short  |"), {QStringLiteral("KEEP IT SHORT")}},
        {sixty, {QString(48, u'X')}},
        {QStringLiteral("|||"), CipherDropLines::all()},
        {QStringLiteral(" | \t| "), CipherDropLines::all()},
        {QString(), CipherDropLines::all()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CipherDropConfig::lines({{"lines", c.setting}}), c.lines) << c.setting.toStdString();
    EXPECT_EQ(CipherDropConfig::lines({}), CipherDropLines::all());
}

TEST(CipherDropLines, ThePackHolds56CapitalMaxims)
{
    const QStringList& pack = CipherDropLines::all();
    ASSERT_EQ(pack.size(), 56);
    EXPECT_EQ(pack.front(), QStringLiteral("ENCRYPTION IS A CIVIC DUTY."));
    EXPECT_EQ(pack.back(), QStringLiteral("STAY CURIOUS. STAY ENCRYPTED."));
    // A set drops duplicates, so an equal size proves that the lines are distinct.
    EXPECT_EQ(QSet<QString>(pack.begin(), pack.end()).size(), 56);
    int longest = 0;
    for (const QString& line : pack) {
        EXPECT_LE(line.size(), CipherDropConfig::maxLineLength) << line.toStdString();
        EXPECT_EQ(line, line.toUpper());
        EXPECT_TRUE(line.endsWith(u'.')) << line.toStdString();
        // The comparison adds 1 or 0, which counts the lines that are exactly as long as the cut
        // allows.
        longest += line.size() == 48;
    }
    EXPECT_EQ(longest, 3);
    for (const char* quoted :
         {"VPN IS A TUNNEL, NOT A HALO.", "TRUST ON FIRST USE — THEN VERIFY FOREVER.",
          "AUDIT THE SUPPLY CHAIN, NOT JUST THE SLIDE DECK.", "CIPHER DROP: ONE LINE. ZERO FEEDS."})
        EXPECT_TRUE(pack.contains(QString::fromUtf8(quoted))) << quoted;
}

TEST(CipherDrop, ALineStaysForTheIntervalInHalfSecondTicks)
{
    struct Case {
        double interval;
        int ticks;
    };
    // A tick is half a second, and a part of a tick counts as a whole one: 7.2 / 0.5 is 14.4, so
    // the line changes on tick 15.
    for (const Case c : {Case{5, 10}, Case{12, 24}, Case{7.5, 15}, Case{7.2, 15}}) {
        SCOPED_TRACE(c.interval);
        QRandomGenerator random(2);
        CipherDrop drop(&random);
        drop.useLines({QStringLiteral("ONE."), QStringLiteral("TWO."), QStringLiteral("THREE.")});
        for (int round = 0; round < 3; ++round) {
            const QString shown = drop.line;
            // Runs one tick fewer than the line's full time, so that the change must come with the
            // single tick after the loop.
            for (int i = 1; i < c.ticks; ++i) {
                drop.tick(c.interval);
                EXPECT_EQ(drop.line, shown) << i;
            }
            drop.tick(c.interval);
            EXPECT_NE(drop.line, shown);
            // The count restarts at 0 and carries nothing over. At 7.2 s the change comes at 7.5
            // s, and keeping the extra 0.3 s would make the next line leave after 14 ticks.
            EXPECT_EQ(drop.elapsed, 0);
        }
    }
}

TEST(CipherDrop, CopiedShowsForThreeTicks)
{
    QRandomGenerator random(3);
    CipherDrop drop(&random);
    EXPECT_EQ(drop.line, QStringLiteral("ENCRYPTION IS A CIVIC DUTY."));
    drop.copied();
    for (const char* expected : {"COPIED", "COPIED", ""}) {
        // The longest interval keeps the line itself from changing during these three ticks. The
        // third tick clears the flash.
        drop.tick(120);
        EXPECT_EQ(drop.flash, QString::fromUtf8(expected));
    }
}

TEST(CipherDrop, NewLinesShowAtOnceAndNeverRepeatInARow)
{
    QRandomGenerator random(4);
    CipherDrop drop(&random);
    drop.useLines({QStringLiteral("LEFT."), QStringLiteral("RIGHT.")});
    // The line from the pack is replaced without waiting for a tick.
    EXPECT_TRUE(drop.line == "LEFT." || drop.line == "RIGHT.");
    QString previous = drop.line;
    // With two lines, not repeating means strict alternation. A plain random pick would almost
    // surely repeat within 200 draws.
    for (int i = 0; i < 200; ++i) {
        drop.advance();
        EXPECT_NE(drop.line, previous);
        previous = drop.line;
    }
}
