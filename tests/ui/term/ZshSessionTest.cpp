// A whole session: real zsh with the program's integration, through the pane, the bridge and the gutter.
#include "ShellTestSupport.h"
#include "TestApp.h"
#include "core/shell/SessionContext.h"
#include "core/system/Clipboard.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "ui/term/CommandGutter.h"
#include "ui/term/ShellBridge.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalParts.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Zsh : ::testing::Test {
    ShellTest::ScopedEnv shell{"SHELL", "/usr/bin/zsh"};
    // A data folder of its own: suites running side by side would otherwise replace each other's
    // integration folder while a shell is reading it.
    QTemporaryDir data;
    ShellTest::ScopedEnv dataHome{"XDG_DATA_HOME", data.path().toUtf8().constData()};
    const ThemeCatalog catalog;
    Clipboard clipboard{QGuiApplication::clipboard()};
    TerminalParts parts{catalog, &clipboard}; // before the session: its restart action keeps them
    Defaults settings{data.filePath(QStringLiteral("settings.json"))};
    // The user works in another application: the stand-in stays in the background.
    ShellTest::FakeActivation elsewhere;
    TabCenter tabs{settings, elsewhere};
    std::shared_ptr<TermSession> session = std::make_shared<TermSession>(false);
    CyberTheme theme = ThemeCatalog::originals().front();
    std::unique_ptr<TerminalPane> pane;

    void SetUp() override
    {
        if (!QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable())
            GTEST_SKIP() << "zsh is not installed";
        pane = std::make_unique<TerminalPane>(session, tabs, parts, theme, 12.0);
        pane->resize(900, 420);
        pane->show();
        ASSERT_TRUE(TestApp::waitUntil([&] { return session->promptHandlerReady(); }, 30000))
            << "the integration never reported its prompt handler:\n"
            << view().bufferText().toStdString();
    }
    TerminalView& view() { return *pane->view(); }
    SessionContext& ctx() { return session->ctx(); }
    const QList<CommandRecord>& records() { return ctx().tracker().records(); }
    // Types a command line and waits until the shell reports its end.
    bool type(const QByteArray& line, int timeoutMs = 20000)
    {
        const qsizetype before = records().size();
        view().sendInput(line + "\r");
        return TestApp::waitUntil([&] { return records().size() > before; }, timeoutMs);
    }
};

} // namespace

TEST_F(Zsh, DirectoryAndOutputOfCommandsReachTheSession)
{
    ASSERT_TRUE(type("cd /tmp"));
    EXPECT_TRUE(TestApp::waitUntil([&] { return ctx().cwd() == "/tmp"; })) << ctx().cwd().toStdString();
    EXPECT_TRUE(ctx().cwdFromOSC());

    ASSERT_TRUE(type("printf 'alpha\\n\\n  beta  \\n'"));
    EXPECT_EQ(records().last().command, "printf 'alpha\\n\\n  beta  \\n'");
    EXPECT_EQ(records().last().exit, 0);
    EXPECT_EQ(session->bridge()->lastOutput(), QStringLiteral("alpha\n\n  beta"));
    session->bridge()->copyLastOutput();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("alpha\n\n  beta"));
    EXPECT_EQ(ctx().toast(), QStringLiteral("Copied last output (2 lines)"));
}

TEST_F(Zsh, ALongFailingCommandIsRecordedToastedAndMarkedWhileTheUserIsElsewhere)
{
    ASSERT_TRUE(type("seq 1 300")); // scrollback to read while the command runs

    const qsizetype before = records().size();
    view().sendInput("sleep 11; false\r");
    ASSERT_TRUE(TestApp::waitUntil([&] {
        const auto& running = ctx().tracker().running();
        return running && running->started;
    }));
    view().scrollToAbsoluteRow(0); // back to the oldest output while the command runs
    ASSERT_TRUE(TestApp::waitUntil([&] { return records().size() > before; }, 30000));
    ASSERT_FALSE(view().followsOutput());

    const CommandRecord record = records().last();
    EXPECT_EQ(record.command, "sleep 11; false");
    EXPECT_EQ(record.exit, 1);
    ASSERT_TRUE(record.duration());
    EXPECT_GT(*record.duration(), 10.0);
    ASSERT_TRUE(ctx().toast()) << "no toast";
    EXPECT_EQ(ctx().toast(), ShellBridgeRules::longCommandToast(record));
    EXPECT_TRUE(ctx().toast()->startsWith("✗ exit 1  sleep 11; false finished in 1")) << ctx().toast()->toStdString();

    // The record's prompt row is the row the engine marked as a prompt, and the gutter puts its mark there.
    EXPECT_TRUE(
        view().withTerminal([&](const vt::Terminal& t) { return t.rowPromptMark(vt::AbsRow(record.promptRow)); }));
    // Scrolled back just far enough to keep the prompt on view, the mark sits on the prompt's row.
    view().scrollToAbsoluteRow(std::numeric_limits<qint64>::max() / 2);
    const qint64 top = view().snapshot().topRow - 2;
    ASSERT_GE(record.promptRow, top);
    view().scrollToAbsoluteRow(top);
    ASSERT_FALSE(view().followsOutput());
    CommandGutter gutter(theme, session);
    gutter.refresh();
    const qsizetype at = gutter.marks().ys.indexOf(int(record.promptRow - top));
    ASSERT_GE(at, 0) << "no mark on the prompt's row";
    EXPECT_FALSE(gutter.marks().ok[at]);
}

// Programs that ask the terminal where the cursor is and wait for the answer (as resize does), run one
// right after another: every one that asks while it is in front is answered, whatever ended before it.
TEST_F(Zsh, EveryProgramInFrontThatAsksGetsItsAnswer)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // Asks on the terminal (so it may sit anywhere in a pipeline), waits up to 10 s and says what it got.
    QFile ask(bin.filePath(QStringLiteral("ask")));
    ASSERT_TRUE(ask.open(QIODevice::WriteOnly));
    ask.write(R"(#!/usr/bin/perl
use strict; use warnings; use POSIX qw(:termios_h);
open(my $tty, '+<', '/dev/tty') or die "no terminal: $!";
my $fd = fileno($tty);
my $t = POSIX::Termios->new; $t->getattr($fd);
my $lflag = $t->getlflag;
$t->setlflag($lflag & ~(ECHO | ICANON)); $t->setcc(VMIN, 1); $t->setcc(VTIME, 0); $t->setattr($fd, TCSANOW);
syswrite($tty, "\e[6n");
my ($got, $rin) = ('', '');
vec($rin, $fd, 1) = 1;
while ($got !~ /\e\[\d+;\d+R/ && select(my $rout = $rin, undef, undef, 10) > 0) {
    sysread($tty, my $c, 1) or last;
    $got .= $c;
}
$t->setlflag($lflag); $t->setattr($fd, TCSANOW);
print "$ARGV[0]:", ($got =~ /\e\[\d+;\d+R/ ? 'ok' : 'none'), "\n";
)");
    ask.close();
    ask.setPermissions(ask.permissions() | QFileDevice::ExeOwner);
    ASSERT_TRUE(type("path=(" + bin.path().toUtf8() + " $path)"));

    struct Case {
        const char* name;
        QByteArray line;
        QString output;
    };
    const Case cases[] = {
        {"askers in a row on one line", "ask a; ask b; ask c", "a:ok\nb:ok\nc:ok"},
        {"a loop of five", "for i in 1 2 3 4 5; do ask $i; done", "1:ok\n2:ok\n3:ok\n4:ok\n5:ok"},
        {"pipelines whose first program ended", "true | ask p; print -n | ask q", "p:ok\nq:ok"},
        {"a thousand printf and read after a program that asked",
         "ask x; n=0; stty -echo; for i in {1..1000}; do printf '\\e[6n'; IFS= read -r -t 10 -d R r && (( n++ )); "
         "done; stty echo; print reads:$n",
         "x:ok\nreads:1000"},
    };
    for (const Case& c : cases) {
        // Up to 10 s for each answer that does not come.
        ASSERT_TRUE(type(c.line, 300000)) << c.name;
        EXPECT_EQ(session->bridge()->lastOutput(), c.output) << c.name;
    }
}

// The output of a command that cleared the screen first is copied from its first row after the clear,
// wherever its start was reported; an output longer than the scrollback keeps what is left and says how
// much is gone.
TEST_F(Zsh, TheLastOutputIsCopiedWholeAfterAClear)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("lines.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList numbered;
    for (int i = 1; i <= 5000; ++i)
        numbered << QStringLiteral("L%1").arg(i, 4, 10, QChar(u'0'));
    file.write((numbered.join(u'\n') + u'\n').toUtf8());
    file.close();

    const auto seq = [](int from, int to) {
        QStringList lines;
        for (int i = from; i <= to; ++i)
            lines << QString::number(i);
        return lines.join(u'\n');
    };
    struct Case {
        const char* name;
        QList<QByteArray> lines; // typed one after another; the last one's output is copied
        QString output;
        qint64 lost = 0; // rows of the output no longer kept
    };
    const QList<Case> cases = {
        {"a longer output after a shorter one, each after a clear",
         {"clear; seq 1 8", "clear; seq 1 100"},
         seq(1, 100)},
        {"the same output twice, each after a clear", {"clear; seq 1 20", "clear; seq 1 20"}, seq(1, 20)},
        {"a file longer than the screen after a clear",
         {"clear; cat " + file.fileName().toUtf8()},
         numbered.join(u'\n')},
        {"a clear that is the whole command leaves nothing", {"seq 1 5", "clear"}, QString()},
    };
    for (const Case& c : cases) {
        for (const QByteArray& line : c.lines)
            ASSERT_TRUE(type(line, 60000)) << c.name << ": " << line.toStdString();
        const std::optional<QString> copied = session->bridge()->lastOutput();
        if (c.output.isEmpty()) {
            EXPECT_EQ(copied, std::nullopt) << c.name;
            session->bridge()->copyLastOutput();
            EXPECT_EQ(ctx().toast(), QStringLiteral("No finished command output yet")) << c.name;
            continue;
        }
        ASSERT_TRUE(copied) << c.name << ":\n" << view().bufferText().right(4000).toStdString();
        EXPECT_EQ(copied->section(u'\n', 0, 0), c.output.section(u'\n', 0, 0)) << c.name;
        EXPECT_EQ(copied->count(u'\n'), c.output.count(u'\n')) << c.name;
        EXPECT_EQ(*copied, c.output) << c.name;
        session->bridge()->copyLastOutput();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.output) << c.name;
        EXPECT_EQ(ctx().toast(), ShellBridgeRules::copiedToast(c.output)) << c.name;
    }

    // Longer than the scrollback: the rows still kept, and the toast counts the rows gone. The prompt
    // drawn after the command ends may push one more row out, so the rows gone are read from the copy
    // itself and held between what was gone before and after it.
    ASSERT_TRUE(type("seq 1 12000", 60000));
    const auto firstKept = [&] {
        return view().withTerminal([](const vt::Terminal& t) { return t.firstRow().value; });
    };
    const qint64 keptBefore = firstKept();
    const CommandRecord record = records().last();
    ASSERT_TRUE(record.outputRow);
    ASSERT_LT(*record.outputRow, keptBefore) << "the output should outgrow the scrollback";
    const std::optional<QString> copied = session->bridge()->lastOutput();
    ASSERT_TRUE(copied) << "the rows still kept are copied";
    session->bridge()->copyLastOutput();
    const QString clip = QGuiApplication::clipboard()->text();
    const qint64 lost = clip.section(u'\n', 0, 0).toLongLong() - 1;
    ASSERT_GE(lost, keptBefore - *record.outputRow) << clip.left(40).toStdString();
    ASSERT_LE(lost, firstKept() - *record.outputRow) << clip.left(40).toStdString();
    EXPECT_EQ(clip, seq(int(lost) + 1, 12000));
    EXPECT_TRUE(copied->endsWith(clip)) << "the earlier look-up held at least the rows copied later";
    EXPECT_EQ(ctx().toast(), QStringLiteral("Copied last output (%1 lines); the first %2 lines are no longer in the "
                                            "scrollback")
                                 .arg(12000 - lost)
                                 .arg(lost));
}

// Lines longer than the terminal is wide come back as the program printed them, one line each and
// counted so, as a selection over the same rows gives them; a line exactly as wide as the terminal
// followed by its line break stays a line of its own.
TEST_F(Zsh, TheLastOutputIsCopiedWholeLineByLine)
{
    const int columns = 120;
    pane->resize(pane->size() + view().sizeForCells(columns, view().rows()) - view().size());
    ASSERT_TRUE(TestApp::waitUntil([&] { return view().columns() == columns; })) << view().columns();
    // The shell hears of the new width through the terminal's size, which follows the view's.
    ASSERT_TRUE(TestApp::waitUntil(
        [&] { return type("stty size") && session->bridge()->lastOutput().value_or(QString()).endsWith(" 120"); },
        60000))
        << session->bridge()->lastOutput().value_or(QString()).toStdString();

    const auto digits = [](int tens) { return QStringLiteral("0123456789").repeated(tens); };
    const QString wide = QStringLiteral("\u4e2d");
    struct Case {
        const char* name;
        QByteArray line;
        QString output;
        int lines; // as printed, empty ones left out
    };
    const QList<Case> cases = {
        {"a line of 300 characters", "printf '0123456789%.0s' {1..30}; print", digits(30), 1},
        {"a token between words", "print -r -- tok$(printf '0123456789%.0s' {1..30})END",
         QStringLiteral("tok") + digits(30) + QStringLiteral("END"), 1},
        {"a line exactly as wide as the terminal, then another", "printf '0123456789%.0s' {1..12}; print; print next",
         digits(12) + QStringLiteral("\nnext"), 2},
        {"two lines each exactly as wide as the terminal",
         "for i in 1 2; do printf '0123456789%.0s' {1..12}; print; done", digits(12) + u'\n' + digits(12), 2},
        {"a line filling two rows exactly", "printf '0123456789%.0s' {1..24}; print", digits(24), 1},
        {"one character past the width", "printf '0123456789%.0s' {1..12}; print x", digits(12) + u'x', 1},
        {"wide characters running on", "printf '\\344\\270\\255%.0s' {1..61}; print", wide.repeated(61), 1},
        {"a wide character that no longer fits the row", "printf a; printf '\\344\\270\\255%.0s' {1..60}; print",
         u'a' + wide.repeated(60), 1},
        {"spaces where the row ends", "printf 'a%.0s' {1..118}; print '    b'",
         QStringLiteral("a").repeated(118) + QStringLiteral("    b"), 1},
        {"an empty line between long ones",
         "printf '0123456789%.0s' {1..30}; print; print; printf '0123456789%.0s' {1..25}; print",
         digits(30) + QStringLiteral("\n\n") + digits(25), 2},
        {"a million characters on one line", "head -c 1000000 /dev/zero | tr '\\0' y; print",
         QStringLiteral("y").repeated(1000000), 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(type(c.line, 120000)) << c.name;
        const std::optional<QString> copied = session->bridge()->lastOutput();
        ASSERT_TRUE(copied) << c.name;
        EXPECT_EQ(copied->count(u'\n'), c.output.count(u'\n')) << c.name;
        EXPECT_EQ(copied->size(), c.output.size()) << c.name;
        EXPECT_TRUE(*copied == c.output) << c.name << ":\n" << copied->left(1000).toStdString();
        session->bridge()->copyLastOutput();
        EXPECT_TRUE(QGuiApplication::clipboard()->text() == c.output) << c.name;
        EXPECT_EQ(ctx().toast(), QStringLiteral("Copied last output (%1 lines)").arg(c.lines)) << c.name;
    }
}

// A remote shell reached through a function of the user's names its folder; back at the local prompt
// the tab holds the local folder again.
TEST_F(Zsh, TheLocalFolderComesBackAfterARemoteShellByAnyRoute)
{
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QString folder = QFileInfo(local.path()).canonicalFilePath();
    ASSERT_TRUE(type("s() { printf '\\e]7;file://%s/etc\\a' \"$HOST\"; }"));
    ASSERT_TRUE(type("cd " + folder.toUtf8()));
    ASSERT_TRUE(TestApp::waitUntil([&] { return ctx().cwd() == folder; })) << ctx().cwd().toStdString();
    for (const QByteArray& line : {QByteArray("s web-01"), QByteArray("s web-01; true")}) {
        ASSERT_TRUE(type(line)) << line.toStdString();
        // The folder report comes before the next prompt's mark: once that is in, nothing more is due.
        ASSERT_TRUE(TestApp::waitUntil([&] { return ctx().tracker().running().has_value(); }));
        EXPECT_EQ(ctx().cwd(), folder) << line.toStdString();
    }
}
