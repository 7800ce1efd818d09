// A whole session: real zsh with the program's integration, through the pane, the bridge and the gutter.
#include "ShellTestSupport.h"
#include "TestApp.h"
#include "core/shell/SessionContext.h"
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
    TerminalParts parts{catalog}; // before the session: its restart action keeps them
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
