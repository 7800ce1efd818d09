/*
 * Checks the ShellBridgeRules functions, which turn command records, output lines and row numbers
 * into toast texts, yes-or-no answers and scroll positions. They are called directly with
 * hand-made values, so no terminal, shell or event loop is needed. Most row tests start from
 * finished(), which lays a command out on three consecutive rows, and then change the fields that
 * matter to the case. Rows are absolute numbers that keep counting as the scrollback loses old
 * lines; visibleMarks() alone answers with rows relative to the view.
 */
#include "core/term/ShellBridgeRules.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// A fixed instant, since the tests depend on the time between start and end and not on the date.
const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

// Builds a finished command with its prompt on promptRow, its output on the next row and its end
// one row further: promptRow 10 gives 10, 11 and 12. An empty `exit` stands for a shell that
// reported no status.
CommandRecord finished(qint64 id, qint64 promptRow, std::optional<qint64> exit, qint64 msecs = 1000,
                       const QString& command = QStringLiteral("make"))
{
    CommandRecord record;
    record.id = id;
    record.promptRow = promptRow;
    record.outputRow = promptRow + 1;
    record.endRow = promptRow + 2;
    record.command = command;
    record.exit = exit;
    record.started = t0;
    record.ended = t0.addMSecs(msecs);
    return record;
}

} // namespace

TEST(ShellBridgeRules, LongCommandToastNamesStatusCommandAndDuration)
{
    struct Case {
        const char* name;
        CommandRecord record;
        QString expected;
    };
    CommandRecord noTimes = finished(1, 0, 0);
    // The end time stays set, so one missing time is enough for a duration of 0.
    noTimes.started.reset();
    // Durations are shown in whole seconds, with minutes from 60 s on and no hours: 3,725,000 ms
    // is 62 × 60 + 5 s, hence "62m 5s". Commands longer than 40 characters are cut to 40 plus an
    // ellipsis.
    const Case cases[] = {
        {"12 s, exit 0", finished(1, 0, 0, 12'000, "sleep 12"), "✓  sleep 12 finished in 12s"},
        {"75 s, exit 1", finished(1, 0, 1, 75'000, "make"), "✗ exit 1  make finished in 1m 15s"},
        {"no exit code is a success", finished(1, 0, std::nullopt, 10'000), "✓  make finished in 10s"},
        {"halves round away from zero", finished(1, 0, 0, 12'500), "✓  make finished in 13s"},
        {"just under a half", finished(1, 0, 0, 12'499), "✓  make finished in 12s"},
        {"exactly a minute", finished(1, 0, 2, 60'000), "✗ exit 2  make finished in 1m 0s"},
        {"an hour is still minutes", finished(1, 0, 130, 3'725'000), "✗ exit 130  make finished in 62m 5s"},
        {"missing time counts 0", noTimes, "✓  make finished in 0s"},
        {"41 characters are cut", finished(1, 0, 0, 10'000, QString(41, u'x')),
         "✓  " + QString(40, u'x') + "… finished in 10s"},
        {"40 characters stay", finished(1, 0, 0, 10'000, QString(40, u'x')),
         "✓  " + QString(40, u'x') + " finished in 10s"},
        {"empty command", finished(1, 0, 0, 10'000, ""), "✓  command finished in 10s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShellBridgeRules::longCommandToast(c.record).toStdString(), c.expected.toStdString());
    }
}

TEST(ShellBridgeRules, CleanOutputTrimsLinesAndEnds)
{
    struct Case {
        const char* name;
        QStringList lines;
        std::optional<QString> expected;
    };
    // Blank rows are dropped at both ends but kept in the middle, where they are part of the
    // output. Trailing spaces and tabs go from each line, while indentation stays.
    const Case cases[] = {
        {"empty middle line kept", {"alpha  ", "", "beta\t"}, QStringLiteral("alpha\n\nbeta")},
        {"blank rows at the ends go", {"", "  ", "one", "", ""}, QStringLiteral("one")},
        {"leading spaces stay", {"  indented"}, QStringLiteral("  indented")},
        {"nothing left", {"", "   ", "\t"}, std::nullopt},
        {"no rows", {}, std::nullopt},
        {"one empty row", {""}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Output with nothing left gives no value instead of an empty string, so a caller can tell
        // that there is nothing to copy.
        EXPECT_EQ(ShellBridgeRules::cleanOutput(c.lines), c.expected);
    }
}

TEST(ShellBridgeRules, CopyToastsCountNonEmptyLines)
{
    // Three rows are copied, but the empty one in the middle is not counted.
    EXPECT_EQ(ShellBridgeRules::copiedToast("alpha\n\nbeta"), "Copied last output (2 lines)");
    EXPECT_EQ(ShellBridgeRules::copiedToast("one"), "Copied last output (1 lines)");
    // The second argument is the number of lines already lost; it adds a remark and does not
    // change the count of copied lines.
    EXPECT_EQ(ShellBridgeRules::copiedToast("9\n10", 8),
              "Copied last output (2 lines); the first 8 lines are no longer in the scrollback");
    EXPECT_EQ(ShellBridgeRules::lostOutputToast(12),
              "Nothing copied: the last output's 12 lines are no longer in the scrollback");
    // The flag chooses the explanation: with integration on, no command has finished yet; without
    // it, the user is told what to turn on.
    EXPECT_EQ(ShellBridgeRules::noOutputToast(true), "No finished command output yet");
    EXPECT_EQ(ShellBridgeRules::noOutputToast(false), "Copy Last Output needs shell integration (Shell menu)");
}

TEST(ShellBridgeRules, OnlyTheIntegrationCodesPass)
{
    for (const int code : {7, 133, 1337, 7717})
        EXPECT_TRUE(ShellBridgeRules::isShellCode(code)) << code;
    // Direct neighbours of accepted codes would expose a range check, and -7 a comparison that
    // ignores the sign.
    for (const int code : {0, 2, 8, 52, 134, 1338, 7716, -7})
        EXPECT_FALSE(ShellBridgeRules::isShellCode(code)) << code;
}

TEST(ShellBridgeRules, LedgerRowsMustBeIntegers)
{
    EXPECT_EQ(ShellBridgeRules::integerRow(QVariant(42)), 42);
    // Does not fit in 32 bits, so a narrowing conversion on the way would be noticed.
    EXPECT_EQ(ShellBridgeRules::integerRow(QVariant(qint64(1) << 40)), qint64(1) << 40);
    EXPECT_EQ(ShellBridgeRules::integerRow(QVariant(7u)), 7);
    // Larger than the highest qint64; a plain cast would turn it into -1.
    EXPECT_EQ(ShellBridgeRules::integerRow(QVariant(qulonglong(~0ull))), std::nullopt);
    // QVariant would readily convert 4.0, "12" and true to integers, so the stored type has to be
    // checked, not just whether a conversion works.
    EXPECT_EQ(ShellBridgeRules::integerRow(QVariant(4.0)), std::nullopt);
    EXPECT_EQ(ShellBridgeRules::integerRow(QVariant(QStringLiteral("12"))), std::nullopt);
    EXPECT_EQ(ShellBridgeRules::integerRow(QVariant(true)), std::nullopt);
    EXPECT_EQ(ShellBridgeRules::integerRow(QVariant()), std::nullopt);
}

TEST(ShellBridgeRules, DescribeGivesVerbAndArguments)
{
    EXPECT_EQ(ShellBridgeRules::describe(QuorCommand::theme("neon-tokyo")), "theme neon-tokyo");
    EXPECT_EQ(ShellBridgeRules::describe(QuorCommand::widget(2, QStringLiteral("ping"))), "widget 2 ping");
    EXPECT_EQ(ShellBridgeRules::describe(QuorCommand::snap("/tmp/a.png")), "snap /tmp/a.png");
    EXPECT_EQ(ShellBridgeRules::describe(QuorCommand::tabName(std::nullopt)), "tabname (cleared)");
    // A command without arguments gives the bare verb, with no trailing space.
    EXPECT_EQ(ShellBridgeRules::describe(QuorCommand::hack()), "hack");
}

TEST(ShellBridgeRules, ALedgerJumpShowsTheCommandLineAboveItsOutput)
{
    CommandRecord twoLinePrompt = finished(2, 20, 0); // output 21
    twoLinePrompt.outputRow = 23;                     // a prompt of two rows and a command of two
    CommandRecord silent = finished(3, 30, 0);
    silent.outputRow.reset(); // printed nothing: the ledger names its prompt row
    const QList<CommandRecord> records{finished(1, 10, 0), twoLinePrompt, silent};
    struct Case {
        const char* what;
        qint64 row;
        qint64 firstRow;
        qint64 top;
    };
    // A jump row is matched with a record's output row, or with its prompt row if it printed
    // nothing. The answer is that record's prompt row, but not above firstRow: row 23 leads to 20,
    // or to 22 once the rows before 22 are gone. A row that matches no record is returned as it
    // is.
    const Case cases[] = {
        {"the prompt row, not the output's first", 11, 0, 10},
        {"a command of several rows shows whole", 23, 0, 20},
        {"a command without output", 30, 0, 30},
        {"the prompt's rows evicted: the oldest kept", 23, 22, 22},
        {"no record names the row", 15, 0, 15},
        {"a record's prompt row is not its jump row", 20, 0, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellBridgeRules::jumpTop(records, c.row, c.firstRow), c.top) << c.what;

    // After a clear a newer command may start where an older one did: the newest names the row.
    CommandRecord older = finished(4, 5, 0);
    older.outputRow = 11;
    // Both records have output row 11, with prompts at 5 and 10. The list runs from oldest to
    // newest, so the last match decides.
    EXPECT_EQ(ShellBridgeRules::jumpTop({older, finished(1, 10, 0)}, 11, 0), 10);
}

TEST(ShellBridgeRules, APromptDrawnOverACommandsRowsMakesItStale)
{
    const CommandRecord record = finished(1, 10, 0); // prompt 10, output 11, end 12
    // endRow is the first row after the output, so a prompt drawn there overwrites nothing; one
    // row higher it does.
    EXPECT_FALSE(ShellBridgeRules::overwrittenBy(record, 12)) << "the next prompt where the command ended";
    EXPECT_FALSE(ShellBridgeRules::overwrittenBy(record, 13));
    EXPECT_TRUE(ShellBridgeRules::overwrittenBy(record, 11));
    EXPECT_TRUE(ShellBridgeRules::overwrittenBy(record, 0)) << "a cleared screen starts at its top";
    CommandRecord running = record;
    // Without an end time the command counts as not finished, and even a prompt at row 0 leaves it
    // valid.
    running.ended.reset();
    EXPECT_FALSE(ShellBridgeRules::overwrittenBy(running, 0)) << "a prompt redrawn before anything ran";

    // `clear; seq 1 20` at prompt row 20: its output went from the top (row 0) to row 20.
    CommandRecord cleared = finished(2, 20, 0);
    cleared.outputRow = 0;
    // Here the prompt row and the end row are both 20 while the output lies above them, so the
    // comparison has to use the end row: a new prompt at 20 is fine, one at 19 covers output.
    cleared.endRow = 20;
    EXPECT_FALSE(ShellBridgeRules::overwrittenBy(cleared, 20)) << "the next prompt right under its output";
    EXPECT_TRUE(ShellBridgeRules::overwrittenBy(cleared, 0)) << "Ctrl-L";
    EXPECT_TRUE(ShellBridgeRules::overwrittenBy(cleared, 19));
}

TEST(ShellBridgeRules, VisibleMarksTakeTheNewestFinishedCommandsOnView)
{
    QList<CommandRecord> records;
    // The id equals the index and the prompt row is 1000 plus the id, so even ids succeeded and
    // odd ones failed.
    for (qint64 i = 0; i < 450; ++i)
        records.append(finished(i, 1000 + i, i % 2)); // prompt rows 1000..1449, alternating exits
    // Only the newest 300 records (prompt rows 1150 on) may carry a mark.
    auto marks = ShellBridgeRules::visibleMarks(records, 1100, 24, 0);
    // The view covers rows 1100 to 1123, all of them before 1150, which is 1000 + 450 - 300.
    ASSERT_EQ(marks.size(), 0) << "the last 300 records start at row 1150";

    marks = ShellBridgeRules::visibleMarks(records, 1140, 24, 0);
    ASSERT_EQ(marks.size(), 14); // rows 1150..1163
    // Mark rows count from the top of the view: 1150 - 1140 = 10. Id 150 is even and so a success;
    // the last mark, row 1163, belongs to id 163, a failure.
    EXPECT_EQ(marks.front(), (ShellBridgeRules::Mark{10, true}));
    EXPECT_EQ(marks.back(), (ShellBridgeRules::Mark{23, false}));

    // The row at the top is on view; the one just below the last row is not.
    marks = ShellBridgeRules::visibleMarks(records, 1200, 1, 0);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].row, 0);

    // Rows the terminal no longer keeps, records without a status and stale ones give none.
    EXPECT_TRUE(ShellBridgeRules::visibleMarks(records, 1140, 24, 1170).isEmpty());
    // Index 160 has its prompt at row 1160, the first gap in the expected rows.
    records[160].exit.reset();
    // The view is rows 1150 to 1173, and the terminal keeps rows from 1155 on. The callback
    // declares id 170 stale, which makes row 1170 the second gap.
    marks = ShellBridgeRules::visibleMarks(records, 1150, 24, 1155, [](const CommandRecord& r) { return r.id == 170; });
    QList<qint64> rows;
    // Adds the top row of the view again to compare absolute rows.
    for (const auto& m : marks)
        rows << m.row + 1150;
    QList<qint64> expected;
    for (qint64 r = 1155; r < 1174; ++r)
        if (r != 1160 && r != 1170)
            expected << r;
    EXPECT_EQ(rows, expected);

    // A view without any height shows no marks, even though a record starts exactly at its top
    // row.
    EXPECT_TRUE(ShellBridgeRules::visibleMarks(records, 1150, 0, 0).isEmpty());
}
