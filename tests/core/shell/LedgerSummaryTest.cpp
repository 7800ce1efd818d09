#include "core/shell/LedgerSummary.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone utc = QTimeZone::utc();
const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), utc);

// A finished command that ended `endedAgo` seconds before noon after running `seconds`.
CommandRecord finished(qint64 id, const QString& command, std::optional<qint64> exit, double seconds = 1,
                       double endedAgo = 60)
{
    CommandRecord r;
    r.id = id;
    r.promptRow = id * 10;
    r.outputRow = id * 10 + 1;
    r.command = command;
    r.exit = exit;
    r.ended = noon.addMSecs(qint64(-endedAgo * 1000));
    r.started = r.ended->addMSecs(qint64(-seconds * 1000));
    return r;
}

QList<CommandRecord> withExits(const QList<std::optional<qint64>>& exits)
{
    QList<CommandRecord> out;
    for (qsizetype i = 0; i < exits.size(); ++i)
        out << finished(i + 1, QStringLiteral("cmd%1").arg(i + 1), exits[i]);
    return out;
}

} // namespace

TEST(LedgerSummary, NothingFinishedShowsNothing)
{
    CommandRecord running;
    running.id = 1;
    running.command = QStringLiteral("sleep 5");
    running.started = noon;
    const LedgerSummary none = LedgerSummary::make({running}, -1, 20, noon, utc);
    EXPECT_EQ(none, LedgerSummary{});
    EXPECT_EQ(LedgerSummary::make({}, -1, 20, noon, utc), LedgerSummary{});
}

TEST(LedgerSummary, BlankCommandsAreNeitherListedNorCounted)
{
    const QList<CommandRecord> records{finished(1, "make", 2, 5), finished(2, " \t ", 1, 90), finished(3, "", 1, 90),
                                       finished(4, "ls", 1, 2)};
    const LedgerSummary s = LedgerSummary::make(records, -1, 20, noon, utc);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0].text, "ls");
    EXPECT_EQ(s.rows[1].text, "make");
    ASSERT_TRUE(s.slowestToday);
    EXPECT_EQ(s.slowestToday->id, 1);
    EXPECT_EQ(s.failStreak, 2);
    EXPECT_EQ(s.longestStreakToday, 2);
}

TEST(LedgerSummary, KeepsTheNewestUpToTheLimitNewestFirst)
{
    QList<CommandRecord> records;
    for (int i = 1; i <= 25; ++i)
        records << finished(i, QStringLiteral("c%1").arg(i), 0);
    const LedgerSummary s = LedgerSummary::make(records, -1, 20, noon, utc);
    ASSERT_EQ(s.rows.size(), 20);
    EXPECT_EQ(s.rows.front().id, 25);
    EXPECT_EQ(s.rows.back().id, 6);
    EXPECT_TRUE(LedgerSummary::make(records, -1, 0, noon, utc).rows.isEmpty());
    EXPECT_TRUE(LedgerSummary::make(records, -1, -3, noon, utc).rows.isEmpty());
}

TEST(LedgerSummary, Streaks)
{
    struct Case {
        QList<std::optional<qint64>> exits; // oldest first
        int failStreak;
        int longestToday;
    };
    const Case cases[] = {
        {{0, 1, 2, 127}, 3, 3}, {{1, 1, 0, 1, 1, 1}, 3, 3},   {{1, 1, 1, 0, 1}, 1, 3},
        {{1, 1}, 2, 2},         {{1, std::nullopt, 1}, 1, 1}, // no status breaks a streak
        {{0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        const LedgerSummary s = LedgerSummary::make(withExits(c.exits), -1, 20, noon, utc);
        EXPECT_EQ(s.failStreak, c.failStreak) << c.exits.size();
        EXPECT_EQ(s.longestStreakToday, c.longestToday) << c.exits.size();
    }
}

TEST(LedgerSummary, TodaysSlowestKeepsTheOlderOfEqualOnes)
{
    const QList<CommandRecord> records{finished(1, "a", 0, 3), finished(2, "b", 0, 7), finished(3, "c", 0, 7),
                                       finished(4, "d", 0, 1)};
    const LedgerSummary s = LedgerSummary::make(records, -1, 20, noon, utc);
    ASSERT_TRUE(s.slowestToday);
    EXPECT_EQ(s.slowestToday->id, 2);
    EXPECT_DOUBLE_EQ(s.slowestToday->duration, 7);
}

TEST(LedgerSummary, YesterdaysCommandsAreListedButNotCountedForToday)
{
    const double day = 24 * 3600;
    const QList<CommandRecord> records{finished(1, "slow", 1, 500, day), finished(2, "bad", 1, 1, day),
                                       finished(3, "fast", 1, 2)};
    const LedgerSummary s = LedgerSummary::make(records, -1, 20, noon, utc);
    EXPECT_EQ(s.rows.size(), 3);
    ASSERT_TRUE(s.slowestToday);
    EXPECT_EQ(s.slowestToday->id, 3);
    EXPECT_EQ(s.failStreak, 3);
    EXPECT_EQ(s.longestStreakToday, 1);
}

TEST(LedgerSummary, ClearedCommandsStayOutAndNewOnesAppear)
{
    const QList<CommandRecord> records = withExits({0, 1, 0});
    EXPECT_TRUE(LedgerSummary::make(records, 3, 20, noon, utc).rows.isEmpty());
    QList<CommandRecord> more = records;
    more << finished(4, "new", 0);
    const LedgerSummary s = LedgerSummary::make(more, 3, 20, noon, utc);
    ASSERT_EQ(s.rows.size(), 1);
    EXPECT_EQ(s.rows[0].text, "new");
}

TEST(LedgerSummary, RowsCarryTheJumpRowStatusAndRedactedText)
{
    CommandRecord noOutput = finished(1, "curl -H 'Authorization: Bearer abcdefghijklmnop123456' x", std::nullopt);
    noOutput.outputRow.reset();
    noOutput.started.reset();
    const LedgerSummary s = LedgerSummary::make({noOutput, finished(2, "ls", 2, 1.5)}, -1, 20, noon, utc);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0], (LedgerSummary::Row{2, "ls", 2, 1.5, 21}));
    EXPECT_EQ(s.rows[1].row, 10);
    EXPECT_EQ(s.rows[1].exit, 0);
    EXPECT_EQ(s.rows[1].duration, 0);
    EXPECT_FALSE(s.rows[1].text.contains("abcdefghijklmnop123456")) << s.rows[1].text.toStdString();
}

TEST(LedgerSummary, Durations)
{
    struct Case {
        double seconds;
        const char* text;
    };
    const Case
        cases[] =
            {
                {0.25, "0.25s"},  {12.34, "12.3s"}, {127.9, "2m07s"},   {3900, "1h05m"},
                {59.96, "60.0s"}, {60, "1m00s"},    {3599.9, "59m59s"}, {3600, "1h00m"},
                {-2, "-2.00s"},   {0, "0.00s"},     {1e300, nullptr}, // absurd spans give some text, never undefined
                                                                      // behaviour
            };
    for (const Case& c : cases) {
        const QString text = LedgerSummary::duration(c.seconds);
        if (c.text)
            EXPECT_EQ(text, c.text) << c.seconds;
        else
            EXPECT_TRUE(text.endsWith('m')) << text.toStdString();
    }
}
