/*
 * Feeds scripted shell marks to a CommandTracker and checks what it makes of them: finished
 * records, the slot for the running command, the pending command text and the change signals.
 * Steps pass through feed(), which calls handle() with times given as offsets from a fixed
 * instant, so expected times can be written as plain numbers. command() supplies a whole prompt,
 * output and end cycle where only finished records matter. A tracker keeps its state between
 * feed() calls, so the order of those calls is part of what a test asserts.
 */
#include "core/shell/CommandTracker.h"

#include "ShellPrinters.h"
#include "core/shell/CommandRedactor.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

// googletest finds this by argument-dependent lookup, so it has to stay outside the anonymous
// namespace below; without it a failed comparison would not show the fields by name.
inline void PrintTo(const CommandRecord& record, std::ostream* os)
{
    // Absent numbers print as a word, so a missing exit status can't be mistaken for 0 or -1 in a
    // failure message.
    auto opt = [os](const std::optional<qint64>& value) {
        if (value)
            *os << *value;
        else
            *os << "none";
    };
    *os << "{id " << record.id << ", prompt " << record.promptRow << ", output ";
    opt(record.outputRow);
    *os << ", end ";
    opt(record.endRow);
    *os << ", exit ";
    opt(record.exit);
    *os << ", \"" << record.command.toStdString() << "\", started "
        << (record.started ? record.started->toString(Qt::ISODateWithMs).toStdString() : "none") << ", ended "
        << (record.ended ? record.ended->toString(Qt::ISODateWithMs).toStdString() : "none") << "}";
}

inline void PrintTo(const std::optional<CommandRecord>& record, std::ostream* os)
{
    if (record)
        PrintTo(*record, os);
    else
        *os << "none";
}

namespace {

// A fixed base makes the expected times repeatable, and UTC keeps the printed ones independent of
// the machine's time zone.
const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

QDateTime at(qint64 msecs)
{
    return epoch.addMSecs(msecs);
}

// One event as the bridge delivers it: the cursor's absolute row and the time in ms after `epoch`.
struct Step {
    ShellEvent event;
    // The tracker treats rows as absolute positions, hence 64 bits; one test uses rows above the
    // 32-bit range.
    qint64 row = 0;
    // Steps that leave this out all happen at offset 0, which gives their commands a length of 0
    // and keeps them under the long-command threshold.
    qint64 msecs = 0;
};

std::optional<CommandRecord> feed(CommandTracker& tracker, const std::vector<Step>& steps)
{
    // Overwritten on each pass, so only the last step's result reaches the caller, and an empty
    // list gives none. To check for a handed-back record, commandEnd must be the last step.
    std::optional<CommandRecord> returned;
    for (const Step& step : steps)
        returned = tracker.handle(step.event, step.row, at(step.msecs));
    return returned;
}

// A complete command: prompt at `row`, output on the next row, end two rows later.
std::vector<Step> command(qint64 row, qint64 startMs, qint64 lengthMs, std::optional<qint64> exit = 0)
{
    // Prompt and output share startMs, so the duration is exactly lengthMs. For example,
    // command(5, 1'000, 10'000) starts output on row 6 at 1'000 and ends on row 8 at 11'000.
    return {
        {ShellEvent::promptStart(), row, startMs},
        {ShellEvent::outputStart(), row + 1, startMs},
        {ShellEvent::commandEnd(exit), row + 3, startMs + lengthMs},
    };
}

} // namespace

TEST(CommandTracker, StartsEmpty)
{
    CommandTracker tracker;
    EXPECT_TRUE(tracker.records().isEmpty());
    EXPECT_EQ(tracker.running(), std::nullopt);
    // next() is the id the coming record will get, so ids start at 0.
    EXPECT_EQ(tracker.next(), 0);
    EXPECT_TRUE(tracker.pendingCommand().isEmpty());
    EXPECT_EQ(tracker.last(), std::nullopt);
}

TEST(CommandTracker, RunningSlotFollowsTheMarks)
{
    // What the running slot should hold. An empty outputRow also means the command is prompted but
    // not started, which the loop uses to check the start time.
    struct Expected {
        qint64 id;
        qint64 promptRow;
        std::optional<qint64> outputRow;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // None means the slot must be empty after the last step.
        std::optional<Expected> running;
        // Ids of the finished records, oldest first; a discarded or dropped command must not show
        // up here.
        std::vector<qint64> recordIds;
    };
    // An id is spent when a record opens, not when it finishes. In the lost-end case the prompt on
    // row 90 drops started record 0 without storing it, so the slot holds id 1 while the record
    // list stays empty.
    const std::vector<Case> cases{
        {"prompt opens record 0", {{ShellEvent::promptStart(), 40}}, Expected{0, 40, {}}, {}},
        {"prompt again keeps the first record and its row",
         {{ShellEvent::promptStart(), 40}, {ShellEvent::promptStart(), 44}},
         Expected{0, 40, {}},
         {}},
        {"output starts the prompted record",
         {{ShellEvent::promptStart(), 40}, {ShellEvent::outputStart(), 41}},
         Expected{0, 40, 41},
         {}},
        {"output without a prompt uses its own row for both", {{ShellEvent::outputStart(), 7}}, Expected{0, 7, 7}, {}},
        {"end of a prompted command discards it",
         {{ShellEvent::promptStart(), 40}, {ShellEvent::commandEnd(0), 41}},
         std::nullopt,
         {}},
        {"end with nothing running changes nothing", {{ShellEvent::commandEnd(1), 3}}, std::nullopt, {}},
        {"end of a started command records it",
         {{ShellEvent::promptStart(), 40}, {ShellEvent::outputStart(), 41}, {ShellEvent::commandEnd(0), 45}},
         std::nullopt,
         {0}},
        {"lost end: a new prompt drops the started command",
         {{ShellEvent::promptStart(), 40}, {ShellEvent::outputStart(), 41}, {ShellEvent::promptStart(), 90}},
         Expected{1, 90, {}},
         {}},
        {"next command after a finished one takes the next id",
         {{ShellEvent::promptStart(), 40},
          {ShellEvent::outputStart(), 41},
          {ShellEvent::commandEnd(0), 45},
          {ShellEvent::promptStart(), 46}},
         Expected{1, 46, {}},
         {0}},
        {"other reports leave the slot alone",
         {{ShellEvent::promptStart(), 40},
          {ShellEvent::inputStart(), 41},
          {ShellEvent::promptReady(), 41},
          {ShellEvent::cwd(QStringLiteral("/tmp")), 41},
          {ShellEvent::remoteHost(QStringLiteral("web1")), 41},
          {ShellEvent::ssh(QStringLiteral("web1")), 41},
          {ShellEvent::control(QuorCommand::hack()), 41},
          {ShellEvent::rejected(QStringLiteral("bad token")), 41}},
         Expected{0, 40, {}},
         {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh tracker per row restarts the ids at 0, which the expected ids rely on.
        CommandTracker tracker;
        // No row sets a time, so even the commands that finish have length 0 and none is handed
        // back as long.
        EXPECT_EQ(feed(tracker, row.steps), std::nullopt);
        // An assertion, because the block below dereferences running() whenever the row expects a
        // value.
        ASSERT_EQ(tracker.running().has_value(), row.running.has_value());
        if (row.running) {
            EXPECT_EQ(tracker.running()->id, row.running->id);
            EXPECT_EQ(tracker.running()->promptRow, row.running->promptRow);
            EXPECT_EQ(tracker.running()->outputRow, row.running->outputRow);
            // The start time and the output row are set by the same mark, so one is present
            // exactly when the other is.
            EXPECT_EQ(tracker.running()->started.has_value(), row.running->outputRow.has_value());
            // A record in the slot has no end yet; finishing moves it out of the slot into the
            // record list.
            EXPECT_FALSE(tracker.running()->finished());
        }
        std::vector<qint64> ids;
        for (const CommandRecord& record : tracker.records())
            ids.push_back(record.id);
        EXPECT_EQ(ids, row.recordIds);
    }
}

TEST(CommandTracker, FinishedRecordHoldsRowsTimesTextAndExit)
{
    CommandTracker tracker;
    // The four steps carry different times, so the test can tell which mark supplies which field:
    // the start must come from outputStart at 200, not from the prompt at 0 or the command text at
    // 100.
    feed(tracker, {{ShellEvent::promptStart(), 1'000'000'000'000, 0},
                   {ShellEvent::currentCommand(QStringLiteral("make test")), 1'000'000'000'000, 100},
                   {ShellEvent::outputStart(), 1'000'000'000'001, 200},
                   {ShellEvent::commandEnd(2), 1'000'000'000'050, 3'700}});
    CommandRecord expected;
    expected.id = 0;
    expected.promptRow = 1'000'000'000'000; // rows are absolute and may exceed 32 bits
    expected.outputRow = 1'000'000'000'001;
    expected.endRow = 1'000'000'000'050;
    expected.command = QStringLiteral("make test");
    expected.exit = 2;
    expected.started = at(200);
    expected.ended = at(3'700);
    // first() must not be called on an empty list, so the size check stops the test on failure.
    ASSERT_EQ(tracker.records().size(), 1);
    EXPECT_EQ(tracker.records().first(), expected);
    EXPECT_EQ(tracker.last(), expected);
    EXPECT_TRUE(expected.finished());
    // Seconds, from start to end: (3'700 - 200) / 1000 = 3.5. The time spent at the prompt does
    // not count.
    EXPECT_DOUBLE_EQ(*expected.duration(), 3.5);
    // The text moved into the record when output started, so nothing is left for the next command.
    EXPECT_TRUE(tracker.pendingCommand().isEmpty());
}

TEST(CommandTracker, ExitStatusIsKeptOrNone)
{
    // A command that ends without a status must stay without one, not turn into 0, which would
    // read as success.
    for (const std::optional<qint64> exit :
         {std::optional<qint64>(), std::optional<qint64>(0), std::optional<qint64>(130), std::optional<qint64>(-1)}) {
        CommandTracker tracker;
        feed(tracker, command(0, 0, 10, exit));
        ASSERT_TRUE(tracker.last());
        EXPECT_EQ(tracker.last()->exit, exit);
    }
}

TEST(CommandTracker, LongCommandsAreHandedBackFromTenSeconds)
{
    struct Case {
        qint64 lengthMs;
        bool returned;
    };
    // The limit is inclusive: 9'999 ms is not handed back, 10'000 ms is.
    const std::vector<Case> cases{{0, false}, {9'999, false}, {10'000, true}, {10'001, true}, {3'600'000, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.lengthMs);
        CommandTracker tracker;
        const std::optional<CommandRecord> returned = feed(tracker, command(5, 1'000, row.lengthMs));
        EXPECT_EQ(returned.has_value(), row.returned);
        // The record is stored whatever its length; being handed back is an extra for long ones.
        ASSERT_EQ(tracker.records().size(), 1);
        if (returned) {
            EXPECT_EQ(*returned, tracker.records().last());
        }
    }
}

TEST(CommandTracker, ClockGoingBackIsNotALongCommand)
{
    CommandTracker tracker;
    // Starts at 60'000 and ends at 30'000, as when the system clock is set back during the
    // command. The negative length stays below the limit, so nothing is handed back.
    EXPECT_EQ(feed(tracker, command(0, 60'000, -30'000)), std::nullopt);
    ASSERT_TRUE(tracker.last());
    // The duration is reported as it is, not clamped to zero, so callers of duration() must cope
    // with negative values.
    EXPECT_DOUBLE_EQ(*tracker.last()->duration(), -30.0);
}

TEST(CommandTracker, KeepsTheNewestFiveHundred)
{
    CommandTracker tracker;
    // Each command covers rows i * 4 to i * 4 + 3, so neighbours don't overlap. The ids run from 0
    // to 499 and fill the list exactly.
    for (qint64 i = 0; i < CommandTracker::maxRecords; ++i)
        feed(tracker, command(i * 4, i, 1));
    // The literal pins the limit itself; changing maxRecords has to be matched here and in the ids
    // below.
    ASSERT_EQ(tracker.records().size(), 500);
    EXPECT_EQ(tracker.records().first().id, 0);

    // The 501st command gets id 500 and pushes out the oldest record, id 0, so the size stays at
    // 500.
    feed(tracker, command(9'000, 9'000, 1));
    ASSERT_EQ(tracker.records().size(), 500);
    EXPECT_EQ(tracker.records().first().id, 1);
    EXPECT_EQ(tracker.records().last().id, 500);
    EXPECT_EQ(tracker.last()->promptRow, 9'000);
}

TEST(CommandTracker, IdsAreNeverReused)
{
    CommandTracker tracker;
    feed(tracker, command(0, 0, 1));
    // Opens record 1 and leaves it at the prompt, so an id is taken without a finished record to
    // show for it.
    feed(tracker, {{ShellEvent::promptStart(), 10}});
    EXPECT_EQ(tracker.next(), 2);
    // Empties the records and the slot but leaves the id counter alone, so an id kept from before
    // the clear can't come to mean another command.
    tracker.clear();
    EXPECT_TRUE(tracker.records().isEmpty());
    EXPECT_EQ(tracker.running(), std::nullopt);
    EXPECT_EQ(tracker.last(), std::nullopt);

    feed(tracker, command(20, 0, 1));
    ASSERT_EQ(tracker.records().size(), 1);
    // Id 1 went with the cleared prompt and is skipped, not handed out again.
    EXPECT_EQ(tracker.records().first().id, 2);
    EXPECT_EQ(tracker.next(), 3);
}

TEST(CommandTracker, CommandTextIsMaskedAndBelongsToTheNextStart)
{
    CommandTracker tracker;
    feed(tracker,
         {{ShellEvent::promptStart(), 0}, {ShellEvent::currentCommand(QStringLiteral("mysql -u root -phunter2")), 0}});
    // Masking has already happened while the text is pending, so the plain value is not exposed
    // through pendingCommand() either.
    EXPECT_EQ(tracker.pendingCommand(), QStringLiteral("mysql -u root -p") + CommandRedactor::mask);
    EXPECT_TRUE(tracker.running()->command.isEmpty()); // the prompted record is not touched

    // Starting output is what moves the pending text into the running record.
    feed(tracker, {{ShellEvent::outputStart(), 1}});
    EXPECT_EQ(tracker.running()->command, QStringLiteral("mysql -u root -p") + CommandRedactor::mask);

    // A line reported while the command runs waits for the next start.
    feed(tracker, {{ShellEvent::currentCommand(QStringLiteral("ls")), 2}});
    EXPECT_EQ(tracker.running()->command, QStringLiteral("mysql -u root -p") + CommandRedactor::mask);
    EXPECT_EQ(tracker.pendingCommand(), QStringLiteral("ls"));

    // The prompt on row 4 opens a new record but does not take the text; the output start on row 5
    // does, so "ls" ends up on the second command.
    feed(tracker, {{ShellEvent::commandEnd(0), 3}, {ShellEvent::promptStart(), 4}, {ShellEvent::outputStart(), 5}});
    EXPECT_EQ(tracker.running()->command, QStringLiteral("ls"));
}

TEST(CommandTracker, SecondOutputStartOverwritesTheStart)
{
    CommandTracker tracker;
    // The first output start uses up the pending "make". The second finds nothing pending and
    // still overwrites, so row, time and text all come from the later mark while the record keeps
    // its id.
    feed(tracker, {{ShellEvent::promptStart(), 0, 0},
                   {ShellEvent::currentCommand(QStringLiteral("make")), 0, 0},
                   {ShellEvent::outputStart(), 1, 100},
                   {ShellEvent::outputStart(), 6, 900}});
    ASSERT_TRUE(tracker.running());
    EXPECT_EQ(tracker.running()->id, 0);
    EXPECT_EQ(tracker.running()->outputRow, 6);
    EXPECT_EQ(tracker.running()->started, at(900));
    EXPECT_TRUE(tracker.running()->command.isEmpty());
}

TEST(CommandTracker, ForgetCommandTextKeepsEverythingElse)
{
    CommandTracker tracker;
    // command() reports no text of its own, so the line is fed first and waits for the output
    // start inside it.
    feed(tracker, {{ShellEvent::currentCommand(QStringLiteral("make")), 0}});
    feed(tracker, command(0, 0, 12'000, 1));
    feed(tracker, {{ShellEvent::currentCommand(QStringLiteral("ls")), 4}});
    feed(tracker, command(4, 20'000, 5, std::nullopt));
    // Leaves "top" running and "vim" pending, so together with the two finished records text sits
    // in each place that forgetting has to reach.
    feed(tracker, {{ShellEvent::promptStart(), 8},
                   {ShellEvent::currentCommand(QStringLiteral("top")), 8},
                   {ShellEvent::outputStart(), 9},
                   {ShellEvent::currentCommand(QStringLiteral("vim")), 10}});
    // Copies taken before the call, so they still hold the old text to build the expected records
    // from.
    const QList<CommandRecord> before = tracker.records();
    const CommandRecord runningBefore = *tracker.running();
    ASSERT_EQ(before.size(), 2);
    ASSERT_EQ(runningBefore.command, QStringLiteral("top"));

    tracker.forgetCommandText();

    ASSERT_EQ(tracker.records().size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Only the text is cleared in the expected record; comparing whole records then proves
        // that rows, times, exit status and id survived.
        CommandRecord expected = before[i];
        expected.command.clear();
        EXPECT_EQ(tracker.records()[i], expected);
    }
    CommandRecord expectedRunning = runningBefore;
    expectedRunning.command.clear();
    EXPECT_EQ(tracker.running(), expectedRunning);
    EXPECT_TRUE(tracker.pendingCommand().isEmpty());
}

TEST(CommandTracker, SignalsFollowEveryChange)
{
    CommandTracker tracker;
    // The counts below add up over the whole test, so a step inserted in the middle shifts the
    // later numbers.
    QSignalSpy records(&tracker, &CommandTracker::recordsChanged);
    QSignalSpy running(&tracker, &CommandTracker::runningChanged);

    feed(tracker, {{ShellEvent::promptStart(), 0}});
    EXPECT_EQ(running.count(), 1);
    // A repeated prompt keeps the open record and its row, and the new text is only pending, so
    // the running record stays the same and no signal is due.
    feed(tracker, {{ShellEvent::promptStart(), 3}, {ShellEvent::currentCommand(QStringLiteral("ls")), 3}});
    EXPECT_EQ(running.count(), 1); // nothing observable changed

    feed(tracker, {{ShellEvent::outputStart(), 4}});
    EXPECT_EQ(running.count(), 2);
    // Ending a started command changes two things, the list and the slot, so both signals fire
    // once.
    feed(tracker, {{ShellEvent::commandEnd(0), 6}});
    EXPECT_EQ(records.count(), 1);
    EXPECT_EQ(running.count(), 3);

    feed(tracker, {{ShellEvent::outputStart(), 7}}); // creates and starts a record in one change
    EXPECT_EQ(running.count(), 4);
    feed(tracker, {{ShellEvent::commandEnd(0), 8}});
    EXPECT_EQ(records.count(), 2);
    EXPECT_EQ(running.count(), 5);

    // Nothing is running at this point, so forgetting the text and then clearing signal only the
    // records; the running count is still 5 at the end.
    tracker.forgetCommandText();
    EXPECT_EQ(records.count(), 3);
    tracker.clear();
    EXPECT_EQ(records.count(), 4);
    EXPECT_EQ(running.count(), 5);
}

TEST(CommandTracker, TheShellsEndClosesTheRunningRecord)
{
    // shellExit is passed to shellEnded(); records and lastExit describe the list afterwards.
    struct Case {
        const char* name;
        std::vector<Step> before;
        std::optional<qint64> shellExit;
        qsizetype records;
        std::optional<qint64> lastExit;
    };
    const std::vector<Case> cases{
        {"exit typed at the prompt",
         {{ShellEvent::promptStart(), 4, 0},
          {ShellEvent::currentCommand(QStringLiteral("exit 3")), 4, 0},
          {ShellEvent::outputStart(), 5, 100}},
         3,
         1,
         3},
        {"killed with no status",
         {{ShellEvent::promptStart(), 4, 0}, {ShellEvent::outputStart(), 5, 100}},
         std::nullopt,
         1,
         std::nullopt},
        {"at a bare prompt", {{ShellEvent::promptStart(), 4, 0}}, 0, 0, std::nullopt},
        {"nothing at all", {}, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        CommandTracker tracker;
        feed(tracker, c.before);
        // Works like a command end that carries no row: a started command is recorded with the
        // shell's own status, and one still at the prompt is discarded.
        tracker.shellEnded(c.shellExit, at(900));
        EXPECT_FALSE(tracker.running().has_value()) << c.name;
        ASSERT_EQ(tracker.records().size(), c.records) << c.name;
        // lastExit means nothing in the rows without a record, and last() must not be called on an
        // empty list.
        if (c.records) {
            const CommandRecord& record = tracker.records().last();
            EXPECT_EQ(record.exit, c.lastExit) << c.name;
            EXPECT_EQ(record.ended, at(900)) << c.name;
            // No row comes with the shell's end, so the record ends on the last row reported, here
            // the one where its output began.
            EXPECT_EQ(record.endRow, 5) << c.name;
        }
    }
    // The command text of the one that ended the shell is kept.
    CommandTracker tracker;
    feed(tracker, cases[0].before);
    tracker.shellEnded(3, at(900));
    EXPECT_EQ(tracker.records().last().command, QStringLiteral("exit 3"));
}
