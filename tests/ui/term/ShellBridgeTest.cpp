/*
 * Feeds terminal escape sequences to a view and checks what the bridge makes of them: command
 * records, gutter marks, copied output, the working directory, control verbs, toasts and ledger
 * jumps. The view parses the bytes at once, while the bridge gets its reports as queued calls, so
 * the event loop has to run between feeding and checking. Results are read from the session's
 * context, its command tracker, the view and the clipboard. Recorded rows are absolute and stay
 * the same while text scrolls; a gutter mark holds the distance from the view's top row instead.
 */
#include "ui/term/ShellBridge.h"

#include "ShellTestSupport.h"
#include "TestApp.h"
#include "core/shell/LocalCwd.h"
#include "core/shell/SessionContext.h"
#include "core/system/Clipboard.h"
#include "core/term/ShellSetup.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ShellTest::osc;

namespace ShellBridgeRules {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of Mark. A
// failed comparison then prints for example {row 3, failed} instead of the raw bytes of the
// struct.
inline void PrintTo(const Mark& mark, std::ostream* os)
{
    *os << "{row " << mark.row << (mark.succeeded ? ", ok}" : ", failed}");
}
} // namespace ShellBridgeRules

namespace {

// Counts the queued calls that reach an object.
class MetaCallCounter : public QObject {
public:
    int calls = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // A queued signal or invokeMethod call arrives as a MetaCall event, so this counts calls
        // that crossed the event queue and misses direct ones.
        if (e->type() == QEvent::MetaCall)
            ++calls;
        return false;
    }
};

QByteArray filler(int count)
{
    // filler(2) gives "filler 0\r\nfiller 1\r\n": each line ends in CR LF, so the cursor ends up
    // count rows lower, in column 0.
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "filler " + QByteArray::number(i) + "\r\n";
    return out;
}

// A terminal with a bridge, fed by hand with what the zsh integration sends.
struct Bridged : ::testing::Test {
    // The order of these members matters: settings takes its path from this directory, and shell
    // is built on settings. Members are destroyed in reverse, so the directory goes after both.
    QTemporaryDir settingsDir;
    Defaults settings{settingsDir.filePath(QStringLiteral("settings.json"))};
    ShellSetup shell{settings};
    const ThemeCatalog catalog;
    ShellTest::FakeActivation activation; // in the background until a test says otherwise
    std::shared_ptr<TermSession> session = std::make_shared<TermSession>(false);
    Clipboard clipboard{QGuiApplication::clipboard()};
    TerminalView view{nullptr, nullptr, &clipboard};
    // Owned by the session; it dangles once the session gets another bridge or none.
    ShellBridge* bridge = nullptr;

    void SetUp() override
    {
        // Ten rows high: the mark tests count on this when they choose how far to scroll and how
        // much filler pushes a command off the screen.
        view.resize(view.sizeForCells(60, 10));
        session->setView(&view);
        session->setBridge(std::make_unique<ShellBridge>(&view, session, shell, catalog, activation));
        bridge = session->bridge();
    }
    SessionContext& ctx() { return session->ctx(); }
    CommandTracker& tracker() { return ctx().tracker(); }

    // Feeds bytes and lets the bridge's queued reports run.
    void send(const QByteArray& bytes)
    {
        view.feed(bytes);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    qint64 cursorRow()
    {
        // An absolute row, which does not depend on where the user has scrolled the view.
        return view.withTerminal([](const vt::Terminal& t) { return t.cursor().row.value; });
    }
    bool promptMarkAt(qint64 row)
    {
        return view.withTerminal([row](const vt::Terminal& t) { return t.rowPromptMark(vt::AbsRow(row)); });
    }
    qint64 firstRow()
    {
        return view.withTerminal([](const vt::Terminal& t) { return t.firstRow().value; });
    }

    // One command, as the integration reports it around the shell's own output.
    void runCommand(const QByteArray& line, const QByteArray& output, int exit)
    {
        // 133;A comes before the prompt text and 133;C after the line break, so with the prompt on
        // row 20 the output starts on row 21. Each CR LF in the output moves the end one row down;
        // 133;D is sent wherever the cursor then stands, and the next prompt starts there.
        send(osc("133;A") + "$ " + osc("133;B") + line);
        send(osc("1337;CurrentCommand=" + line.toBase64()));
        send("\r\n" + osc("133;C"));
        send(output);
        send(osc("133;D;" + QByteArray::number(exit)));
    }
};

} // namespace

// Three output lines follow the prompt row p: output starts on p + 1, and three line breaks bring
// the end to p + 4. The copied text drops the blanks after alpha and the last line break but keeps
// the empty line in the middle. The toast says 2 for these three rows, so the empty one is not
// counted.
TEST_F(Bridged, ACommandIsRecordedAtTheRowsItWasParsedAt)
{
    const qint64 prompt = cursorRow();
    runCommand("printf x", "alpha  \r\n\r\nbeta\r\n", 0);
    send(osc("133;A") + "$ ");

    ASSERT_EQ(tracker().records().size(), 1);
    const CommandRecord record = tracker().records().front();
    EXPECT_EQ(record.promptRow, prompt);
    EXPECT_TRUE(promptMarkAt(record.promptRow));
    EXPECT_EQ(record.outputRow, prompt + 1);
    EXPECT_EQ(record.endRow, prompt + 4);
    EXPECT_EQ(record.command, "printf x");
    EXPECT_EQ(record.exit, 0);
    EXPECT_EQ(ctx().currentCommand(), QString()) << "cleared at the end mark";

    EXPECT_EQ(bridge->lastOutput(), QStringLiteral("alpha\n\nbeta"));
    bridge->copyLastOutput();
    EXPECT_EQ(clipboard.held(), QStringLiteral("alpha\n\nbeta")) << "the view's clipboard";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "alpha\n\nbeta");
    EXPECT_EQ(ctx().toast(), QStringLiteral("Copied last output (2 lines)"));
}

TEST_F(Bridged, RowsStayRightWhileTheUserHasScrolledBack)
{
    send(filler(100));
    // Leaves the live screen, so rows taken from the view instead of the terminal would now be
    // wrong.
    view.scrollToAbsoluteRow(firstRow() + 5);
    ASSERT_FALSE(view.followsOutput());

    const qint64 prompt = cursorRow();
    runCommand("ls", "one\r\ntwo\r\n", 1);
    ASSERT_FALSE(view.followsOutput()) << "the user is still reading old output";
    ASSERT_EQ(tracker().records().size(), 1);
    const CommandRecord record = tracker().records().front();
    EXPECT_EQ(record.promptRow, prompt);
    EXPECT_TRUE(promptMarkAt(record.promptRow));
    EXPECT_EQ(bridge->lastOutput(), QStringLiteral("one\ntwo"));

    // The mark is where the prompt is once it comes into view, wherever the view stands.
    for (const qint64 top : {prompt - 9, prompt - 7}) {
        // The command's three line breaks put the cursor, and with it the bottom row, at prompt +
        // 3, so the live screen starts at prompt - 6. Both tops lie above that. From prompt - 9
        // the mark falls on row 9, the last of the ten; from prompt - 7 it falls on row 7.
        view.scrollToAbsoluteRow(top);
        ASSERT_EQ(view.snapshot().topRow, top);
        const ShellBridge::VisibleMarks marks = bridge->visibleMarks();
        EXPECT_EQ(marks.rows, 10);
        EXPECT_EQ(marks.cell, view.cellHeight());
        EXPECT_EQ(marks.marks, (QList<ShellBridgeRules::Mark>{{prompt - top, false}}));
    }
}

TEST_F(Bridged, RowsTheTerminalNoLongerKeepsYieldNothing)
{
    runCommand("make", "built\r\n", 0);
    const CommandRecord record = tracker().records().front();
    ASSERT_EQ(bridge->lastOutput(), QStringLiteral("built"));

    // More lines than the scrollback holds, plus 50 to cover the screen and the command's own
    // rows.
    send(filler(int(vt::Terminal::kDefaultScrollback) + 50)); // evicts the command's rows
    ASSERT_GT(firstRow(), *record.endRow);
    EXPECT_EQ(bridge->lastOutput(), std::nullopt);
    bridge->copyLastOutput();
    // It printed something: the toast says it is gone, not that there was nothing.
    EXPECT_EQ(ctx().toast(), ShellBridgeRules::lostOutputToast(*record.endRow - *record.outputRow));

    view.scrollToAbsoluteRow(0);
    EXPECT_TRUE(bridge->visibleMarks().marks.isEmpty()) << "no mark lands on the oldest kept text";

    // A row far past the end brings the view back to the live text. Half the maximum leaves room
    // to add to it without overflow.
    view.scrollToAbsoluteRow(std::numeric_limits<qint64>::max() / 2);
    emit ctx().quorLedgerJump(QVariant(record.promptRow));
    EXPECT_TRUE(view.followsOutput()) << "a jump to an evicted row goes nowhere";
}

// ESC [3J erases the scrollback and leaves the screen alone, so the command has to scroll off the
// ten rows first for the erase to reach it.
TEST_F(Bridged, ClearingTheScrollbackForgetsTheCommandsInIt)
{
    runCommand("make", "built\r\n", 0);
    send(filler(30)); // the command scrolls off the screen
    ASSERT_EQ(bridge->lastOutput(), QStringLiteral("built"));
    send("\x1b[3J");
    EXPECT_EQ(bridge->lastOutput(), std::nullopt);
}

TEST_F(Bridged, AClearedScreenLeavesNoMarksOnOtherText)
{
    runCommand("one", "1\r\n", 0);
    runCommand("two", "2\r\n", 3);
    ASSERT_EQ(bridge->visibleMarks().marks.size(), 2);

    // What `clear` does: the cursor goes home, the screen and history are erased, the next prompt is
    // drawn at the top, over the rows of the earlier commands.
    send(osc("133;A") + "$ " + osc("133;B") + "clear" + "\r\n" + osc("133;C"));
    send("\x1b[H\x1b[2J\x1b[3J" + osc("133;D;0"));
    send(osc("133;A") + "$ ");
    runCommand("three", "3\r\n", 0);

    const ShellBridge::VisibleMarks marks = bridge->visibleMarks();
    EXPECT_EQ(marks.marks, (QList<ShellBridgeRules::Mark>{{0, true}})) << "only the command drawn after the clear";
    EXPECT_EQ(bridge->lastOutput(), QStringLiteral("3"));
}

TEST_F(Bridged, ErasedRowsDropTheirMarksAfterTheScreenHasScrolled)
{
    struct Case {
        const char* name;
        QByteArray erase;
    };
    // ESC [J erases from the cursor to the end; right after ESC [H that is the whole screen, so
    // each of the three cases wipes both prompts.
    const std::vector<Case> cases{
        {"clear", "\x1b[H\x1b[2J\x1b[3J"},
        {"erase of the screen only", "\x1b[H\x1b[2J"},
        {"erase below the cursor", "\x1b[H\x1b[J"},
    };
    for (const Case& c : cases) {
        // Also pushes the previous case's last command off the ten rows; otherwise the count of
        // two marks below would be wrong from the second case on.
        send(filler(40)); // the screen has scrolled: the commands sit on rows far from 0
        runCommand("one", "1\r\n", 0);
        runCommand("two", "2\r\n", 3);
        ASSERT_EQ(bridge->visibleMarks().marks.size(), 2) << c.name;
        send(osc("133;A") + "$ " + osc("133;B") + "clear" + "\r\n" + osc("133;C"));
        send(c.erase + osc("133;D;0"));
        // New output over the rows where the prompts were, before any new prompt.
        send("fresh\r\nlines\r\nof\r\noutput\r\nhere\r\n");
        EXPECT_TRUE(bridge->visibleMarks().marks.isEmpty()) << c.name;
        send(osc("133;A") + "$ ");
        runCommand("three", "3\r\n", 0);
        EXPECT_EQ(bridge->visibleMarks().marks.size(), 1) << c.name;
    }
}

TEST_F(Bridged, GutterMarksShowTheExitOfEachCommandOnView)
{
    runCommand("a", "", 0);
    runCommand("b", "", 1);
    // With empty output each command takes one row, so all three prompts fit on the screen. Only
    // exit 0 counts as ok; 130 is shown as failed just like 1.
    runCommand("c", "", 130);
    send(osc("133;A") + "$ " + osc("133;D")); // an end without a command records nothing
    const QList<CommandRecord> records = tracker().records();
    ASSERT_EQ(records.size(), 3);
    const qint64 top = view.snapshot().topRow;
    const ShellBridge::VisibleMarks marks = bridge->visibleMarks();
    EXPECT_EQ(marks.marks, (QList<ShellBridgeRules::Mark>{{records[0].promptRow - top, true},
                                                          {records[1].promptRow - top, false},
                                                          {records[2].promptRow - top, false}}));

    // Without a view there is nothing to show.
    ShellBridge orphan(nullptr, session, shell, catalog, activation);
    EXPECT_EQ(orphan.visibleMarks(), ShellBridge::VisibleMarks{});
    EXPECT_EQ(orphan.lastOutput(), std::nullopt);
}

TEST_F(Bridged, DirectoryReportsMoveTheSessionOnlyToExistingDirectories)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int changes = 0;
    QObject::connect(&ctx(), &SessionContext::cwdChanged, [&] { ++changes; });
    const QByteArray url = "file://" + LocalCwd::hostName().toUtf8() + dir.path().toUtf8();
    send(osc("7;" + url));
    EXPECT_EQ(ctx().cwd(), dir.path());
    EXPECT_TRUE(ctx().cwdFromOSC());
    send(osc("7;" + url));
    EXPECT_EQ(changes, 1) << "a repeated report publishes nothing";

    QFile file(dir.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A plain file, a directory claimed by another host and a missing directory: all three are
    // refused and the last good directory stays.
    for (const QByteArray& other : {QByteArray("file://" + LocalCwd::hostName().toUtf8()) + file.fileName().toUtf8(),
                                    QByteArray("file://elsewhere.example/tmp"), QByteArray("file:///no/such/dir")})
        send(osc("7;" + other));
    EXPECT_EQ(ctx().cwd(), dir.path());
}

TEST_F(Bridged, EveryFormOfDirectoryReportReachesTheSessionByOneRoute)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // bad%zz and with%20space exist under exactly these names, so a path that is left undecoded
    // finds its directory, while a wrongly decoded one ends up in "with space".
    for (const char* sub : {"start", "to", "with space", "bad%zz", "with%20space"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromUtf8(sub)));
    QFile(dir.filePath("plain")).open(QIODevice::WriteOnly);
    const QByteArray host = LocalCwd::hostName().toUtf8();
    const QByteArray at = root.toUtf8();

    struct Case {
        const char* name;
        QByteArray payload;   // after "7;"
        const char* expected; // under the folder; nullptr: the session stays where it was
    };
    const Case cases[] = {
        {"this host", "file://" + host + at + "/to", "to"},
        {"this host in capitals", "file://" + host.toUpper() + at + "/to", "to"},
        {"localhost", "file://localhost" + at + "/to", "to"},
        {"empty host", "file://" + at + "/to", "to"},
        {"percent escapes are decoded", "file://localhost" + at + "/with%20space", "with space"},
        {"a malformed escape is kept as sent", "file://localhost" + at + "/bad%zz", "bad%zz"},
        {"bare absolute path", at + "/to", "to"},
        {"a bare path is not decoded", at + "/with%20space", "with%20space"},
        {"another host", "file://elsewhere.example" + at + "/to", nullptr},
        {"no path after the host", "file://localhost", nullptr},
        {"another scheme", "http://localhost" + at + "/to", nullptr},
        {"scheme in capitals", "FILE://localhost" + at + "/to", nullptr},
        {"relative path", "to", nullptr},
        {"empty", "", nullptr},
        {"a control character", "file://localhost" + at + "/to%01", nullptr},
        {"a regular file", "file://localhost" + at + "/plain", nullptr},
        {"a missing directory", at + "/gone", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a directory none of them names and with the flag down, so a move
        // made by the case before cannot pass for this one's.
        ctx().setCwd(dir.filePath(QStringLiteral("start")));
        ctx().setCwdFromOSC(false);
        send(osc("7;" + c.payload));
        EXPECT_EQ(ctx().cwd(), dir.filePath(QString::fromUtf8(c.expected ? c.expected : "start")));
        EXPECT_EQ(ctx().cwdFromOSC(), c.expected != nullptr);
    }
}

TEST_F(Bridged, ControlVerbsGoOutWithTheirSessionAndRefusalsOnlyLog)
{
    ShellTest::LogCapture log;
    std::vector<QuorCommand> controls;
    const QMetaObject::Connection listening = QObject::connect(
        &ctx(), &SessionContext::quorControl, [&](const QuorCommand& command) { controls.push_back(command); });
    const QByteArray token = ShellSetup::token().toUtf8();

    send(osc("7717;" + token + ";theme;neon-tokyo"));
    ASSERT_EQ(controls.size(), 1);
    EXPECT_EQ(controls[0], QuorCommand::theme("neon-tokyo"));
    EXPECT_TRUE(log.contains("QuorTerm quor: theme neon-tokyo")) << log.all().join('\n').toStdString();

    // The first has a wrong token. The second has none, so theme is read as the token and fails
    // the same way. The third passes the token check and is refused by its verb.
    send(osc("7717;WRONGTOKEN;theme;x") + osc("7717;theme;x") + osc("7717;" + token + ";frobnicate"));
    EXPECT_EQ(controls.size(), 1);
    EXPECT_EQ(log.starting("QuorTerm: ignored OSC 7717"),
              (QStringList{"QuorTerm: ignored OSC 7717 (token)", "QuorTerm: ignored OSC 7717 (token)",
                           "QuorTerm: ignored OSC 7717 (frobnicate)"}));

    QObject::disconnect(listening);

    // A verb from a tab that has gone is logged and goes to nobody: no window is left to carry it out.
    std::weak_ptr<TermSession> weak = session;
    // Built while the session still lives, on the same view as the fixture's bridge. The next two
    // lines drop that bridge and the last owner of the session; from there on ctx() and bridge
    // must not be used, while send() still works because it needs only the view.
    auto orphan = std::make_unique<ShellBridge>(&view, weak, shell, catalog, activation);
    session->setBridge(nullptr);
    session.reset();
    ASSERT_TRUE(weak.expired());
    send(osc("7717;" + token + ";hack"));
    EXPECT_TRUE(log.contains("QuorTerm quor: hack")) << log.all().join('\n').toStdString();
    EXPECT_EQ(controls.size(), 1);
}

TEST_F(Bridged, PromptReadyAndTheRunningCommandFollowTheShell)
{
    ShellTest::LogCapture log;
    ctx().setShellPID(4242);
    send(osc("7717;" + ShellSetup::token().toUtf8() + ";prompt-ready"));
    EXPECT_TRUE(session->promptHandlerReady());
    EXPECT_TRUE(log.contains("QuorTerm: native prompt handler ready (pid=4242)"));

    // The context keeps the name and the equals sign but not the value, so code that reads the
    // running command cannot show it.
    send(osc("133;A") + osc("1337;CurrentCommand=" + QByteArray("export TOKEN=hunter2").toBase64()));
    EXPECT_FALSE(ctx().currentCommand().contains("hunter2")) << ctx().currentCommand().toStdString();
    EXPECT_TRUE(ctx().currentCommand().startsWith("export TOKEN="));
    send(osc("133;D;0")); // no command had started: the tracker returns nothing, the line still clears
    EXPECT_EQ(ctx().currentCommand(), QString());
}

// Three jumps must do nothing: one sent by another session's context, one that carries the row as
// text and one that carries it as a double. The view follows its output until the fourth brings a
// 64-bit integer.
TEST_F(Bridged, LedgerJumpsScrollOnlyTheirOwnTerminal)
{
    send(filler(200));
    const qint64 target = firstRow() + 20;
    SessionContext other;
    emit other.quorLedgerJump(QVariant(target));
    emit ctx().quorLedgerJump(QVariant(QString::number(target)));
    emit ctx().quorLedgerJump(QVariant(double(target)));
    EXPECT_TRUE(view.followsOutput());

    emit ctx().quorLedgerJump(QVariant(target));
    EXPECT_EQ(view.snapshot().topRow, target);
}

TEST_F(Bridged, ALedgerJumpShowsTheCommandLineNotOnlyItsOutput)
{
    runCommand("make", "built\r\n", 0);
    const CommandRecord record = tracker().records().back();
    ASSERT_TRUE(record.outputRow);
    ASSERT_LT(record.promptRow, *record.outputRow);
    send(filler(200));                                      // the command scrolls far off the screen
    emit ctx().quorLedgerJump(QVariant(*record.outputRow)); // the row the ledger sends
    EXPECT_EQ(view.snapshot().topRow, record.promptRow);
}

TEST_F(Bridged, OtherReportsNeverReachTheMainThread)
{
    MetaCallCounter counter;
    bridge->installEventFilter(&counter);
    // A hyperlink, a title, a clipboard query and a colour query in one feed. They must be sorted
    // out before anything is queued for the bridge: a report that was queued and then dropped
    // would still count here.
    view.feed("\x1b]8;;https://example.com\x07link\x1b]8;;\x07" + osc("2;title") + osc("52;c;?") + osc("4;1;?"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 0);
    view.feed(osc("133;A"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(Bridged, LongCommandsToastUnlessTheUserIsWatchingThisTerminal)
{
    CommandRecord record;
    record.command = "sleep 12";
    record.exit = 0;
    record.started = QDateTime::currentDateTime();
    record.ended = record.started->addSecs(12);

    bridge->longCommandFinished(record); // the application is in the background
    EXPECT_EQ(ctx().toast(), QStringLiteral("✓  sleep 12 finished in 12s"));

    QWidget other;
    QWidget* field = new QWidget(&other);
    field->setFocusPolicy(Qt::StrongFocus);
    view.setFocus();
    const struct {
        const char* name;
        QWidget* key;
        bool watched;
    } cases[] = {
        {"the terminal's window is key and the terminal has the keyboard", &view, true},
        {"another window is key", &other, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        activation.activate(c.key);
        // Each case gets its own text ("the term", "another "), so a toast left from the step
        // before cannot match this record's toast.
        record.command = QString::fromLatin1(c.name).left(8);
        bridge->longCommandFinished(record);
        EXPECT_EQ(ctx().toast() == ShellBridgeRules::longCommandToast(record), !c.watched);
    }
}

TEST_F(Bridged, CopyWithoutOutputSaysWhy)
{
    bridge->copyLastOutput();
    EXPECT_EQ(ctx().toast(), QStringLiteral("No finished command output yet"));
    // With the integration off this message wins, although there is still no finished command
    // either.
    settings.set(ShellSetup::integrationKey, false);
    bridge->copyLastOutput();
    EXPECT_EQ(ctx().toast(), QStringLiteral("Copy Last Output needs shell integration (Shell menu)"));

    // An output row equal to the end row is no output at all.
    runCommand("true", "", 0);
    EXPECT_EQ(bridge->lastOutput(), std::nullopt);
}
