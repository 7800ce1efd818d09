// The command ledger widget on a tracker fed by hand and on a real zsh session.
#include "ui/shell/CommandLedgerWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "core/shell/SessionContext.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/term/ShellBridge.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalParts.h"
#include "ui/term/TerminalView.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTest>
#include <algorithm>

namespace {
// Calling AddGlobalTestEnvironment from a static initialiser registers the environment before any
// test runs. Googletest takes ownership of the pointer, so nothing here deletes it. The variable
// exists only to make the call happen, hence maybe_unused.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// Keeps the order of rowButtons(), which the tests below expect to be newest command first.
QStringList rowTexts(const CommandLedgerWidget& ledger)
{
    QStringList out;
    for (QAbstractButton* button : ledger.rowButtons())
        out << button->text();
    return out;
}

// Sets an environment variable for the length of a scope. Several of these undo their changes in
// reverse order of declaration, after any object declared later has gone.
class ScopedEnv {
public:
    // The initialisers read the old state before the body overwrites it. Only the pointer to the
    // name is kept, so the name must outlive the object; the callers pass literals.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // A variable that was not set has to be removed again. Writing m_old back would leave it
        // set but empty, which programs can tell apart from unset.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(CommandLedgerWidget, ShowsRowsSlowestAndStreaksAndHidesText)
{
    SessionContext ctx;
    CommandLedgerWidget ledger(DrawerUi::theme());
    ledger.setSession(&ctx);
    EXPECT_TRUE(ledger.rowButtons().isEmpty());
    EXPECT_TRUE(ledger.showsEmptyMessage());
    EXPECT_TRUE(ledger.slowestLine().isEmpty());
    EXPECT_TRUE(ledger.streakLine().isEmpty());

    // The last two commands exit with 2 and 1 after a success, so the current streak and the
    // longest one are both 2. The 12.34 seconds of make are the longest time and show as 12.3s.
    DrawerUi::runCommand(ctx.tracker(), "make", 0, 12.34, 10);
    DrawerUi::runCommand(ctx.tracker(), "ls", 2, 0.25, 20);
    DrawerUi::runCommand(ctx.tracker(), "cat nope", 1, 1, 30);
    EXPECT_FALSE(ledger.showsEmptyMessage());
    EXPECT_EQ(rowTexts(ledger), (QStringList{"cat nope", "ls", "make"}));
    EXPECT_EQ(ledger.slowestLine(), "SLOWEST TODAY 12.3s · make");
    EXPECT_EQ(ledger.streakLine(), "FAIL STREAK 2 · LONGEST TODAY 2");
    EXPECT_EQ(ledger.hideButton()->text(), "Hide text");

    // " on " counts as on; the hide button writes the opposite through the slot.
    QList<std::pair<QString, QString>> written;
    WidgetContext context;
    context.widgetConfig = {{QStringLiteral("hidetext"), QStringLiteral(" on ")}};
    context.widgetSetConfig = WidgetSetConfig([&](const QString& k, const QString& v) { written << std::pair{k, v}; });
    ledger.setContext(context);
    // Hiding keeps one row per command and replaces only its text, so the number of commands can
    // still be read.
    EXPECT_EQ(rowTexts(ledger), (QStringList{"•••", "•••", "•••"}));
    // The time stays, but the command and its separator go, or the hidden text would still show
    // here.
    EXPECT_EQ(ledger.slowestLine(), "SLOWEST TODAY 12.3s");
    EXPECT_EQ(ledger.hideButton()->text(), "Show text");
    ledger.hideButton()->click();
    EXPECT_EQ(written, (QList<std::pair<QString, QString>>{{"hidetext", "off"}}));
}

TEST(CommandLedgerWidget, AMultiLineCommandTakesOneRowWithTheWholeCommandInItsTooltip)
{
    SessionContext ctx;
    CommandLedgerWidget ledger(DrawerUi::theme());
    ledger.setSession(&ctx);
    // The row and the slowest line take the text up to the first line break and add " …" for the
    // rest.
    DrawerUi::runCommand(ctx.tracker(), "for f in *; do\n  echo $f\ndone", 0, 12.5, 10);
    DrawerUi::runCommand(ctx.tracker(), "ls", 0, 0.25, 20);
    ASSERT_EQ(rowTexts(ledger), (QStringList{"ls", "for f in *; do …"}));
    EXPECT_EQ(ledger.slowestLine(), "SLOWEST TODAY 12.5s · for f in *; do …");
    const QList<QAbstractButton*> rows = ledger.rowButtons();
    // Rows are newest first, so rows[1] is the loop. Its tooltip only has to start with the
    // command, since more text may follow; the one-line ls gets the plain hint alone.
    EXPECT_TRUE(rows[1]->toolTip().startsWith("for f in *; do\n  echo $f\ndone"));
    EXPECT_EQ(rows[0]->toolTip(), "Jump to this command's output");
}

TEST(CommandLedgerWidget, ClearEmptiesTheListUntilTheNextCommand)
{
    SessionContext ctx;
    // This command ends before the ledger exists, so its row can only come from the records the
    // tracker already holds when setSession is called.
    DrawerUi::runCommand(ctx.tracker(), "echo secret", 0, 1, 10);
    CommandLedgerWidget ledger(DrawerUi::theme());
    ledger.setSession(&ctx);
    ASSERT_EQ(ledger.rowButtons().size(), 1);

    // Clearing reaches into the shared tracker: it blanks the command text there but leaves the
    // record itself, as the checks below show.
    ledger.clearButton()->click();
    EXPECT_TRUE(ledger.rowButtons().isEmpty());
    EXPECT_TRUE(ledger.showsEmptyMessage());
    EXPECT_TRUE(ctx.tracker().records().front().command.isEmpty()) << "the text is forgotten";
    EXPECT_EQ(ctx.tracker().records().size(), 1) << "the record stays for the gutter";

    DrawerUi::runCommand(ctx.tracker(), "pwd", 0, 1, 20);
    // The blanked record must not return as an empty row when the list is built again for the new
    // command.
    EXPECT_EQ(rowTexts(ledger), QStringList{"pwd"});
}

TEST(CommandLedgerWidget, ListsARealSessionsCommandsAndJumpsToTheirOutput)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable())
        GTEST_SKIP() << "zsh is not installed";
    // Both variables are set before the session and the pane are created, so a shell started by
    // them inherits the values. Being declared earlier, they are also restored only after pane and
    // session are gone.
    ScopedEnv shell("SHELL", "/usr/bin/zsh");
    QTemporaryDir data; // an integration folder of its own
    ScopedEnv dataHome("XDG_DATA_HOME", data.path().toUtf8());
    const ThemeCatalog catalog;
    TerminalParts parts{catalog};
    Defaults settings(data.filePath(QStringLiteral("settings.json")));
    ActiveWindow activeWindow;
    TabCenter tabs(settings, activeWindow);
    auto session = std::make_shared<TermSession>(false);
    TerminalPane pane(session, tabs, parts, DrawerUi::theme(), 12.0);
    pane.resize(700, 300);
    pane.show();
    // Input sent before the prompt handler is ready might not be recorded as a command, and the
    // waits below would then run out. A slow shell start gets 30 seconds, and a failure prints
    // what the terminal shows.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return session->promptHandlerReady(); }, 30000))
        << pane.view()->bufferText().toStdString();

    CommandLedgerWidget ledger(DrawerUi::theme());
    ledger.setSession(&session->ctx());
    ledger.resize(370, 400);
    ledger.show();

    // Sends one line and waits for the tracker to gain a record. The count is taken before
    // sending; taken afterwards, it could already include a fast command and the wait would never
    // end in success.
    const auto type = [&](const QByteArray& line) {
        const qsizetype before = session->ctx().tracker().records().size();
        pane.view()->sendInput(line + "\r");
        return TestLoop::waitUntil([&] { return session->ctx().tracker().records().size() > before; });
    };
    // The 120 lines of the last seq push the echo far out of a pane 300 pixels high, so the click
    // has to scroll back. The first seq puts enough lines above it that the prompt row can become
    // the top row.
    ASSERT_TRUE(type("seq 1 120"));
    ASSERT_TRUE(type("echo ledger-target"));
    ASSERT_TRUE(type("false"));
    ASSERT_TRUE(type("seq 1 120"));

    ASSERT_EQ(rowTexts(ledger), (QStringList{"seq 1 120", "false", "echo ledger-target", "seq 1 120"}));
    // Newest first, index 2 is the echo and index 1 is false, which exits with 1. The row is
    // copied so that its id and position stay as they were before the click.
    const LedgerSummary::Row target = ledger.summary().rows[2];
    EXPECT_EQ(ledger.summary().rows[1].exit, 1);

    QTest::mouseClick(ledger.rowButtons()[2], Qt::LeftButton);
    // A view that still followed the output would be drawn back to the bottom.
    EXPECT_FALSE(pane.view()->followsOutput());
    // The command line shows above its output: the view's top is the record's prompt row.
    const QList<CommandRecord>& records = session->ctx().tracker().records();
    // The record is looked up by the row's id, so the test does not depend on the order in which
    // the tracker keeps its records.
    const auto record =
        std::find_if(records.begin(), records.end(), [&](const CommandRecord& r) { return r.id == target.id; });
    ASSERT_NE(record, records.end());
    EXPECT_LT(record->promptRow, target.row);
    EXPECT_EQ(pane.view()->snapshot().topRow, record->promptRow);
    EXPECT_TRUE(pane.view()->bufferText().contains("ledger-target"));
}
