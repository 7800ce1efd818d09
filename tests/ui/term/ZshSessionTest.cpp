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
