/*
 * Runs real shells inside LoggingTerminalView and compares the text file written by SessionLog
 * with the expected lines, then covers link handling, the logging button and the folder chooser.
 * LogWorld is the shared setup: a temporary folder, settings, a recording link opener and a
 * SessionLog with one tab as its source and fixed names and clock, so that file name and header
 * are predictable. A view takes part once it has its session and its tap is installed; output is
 * logged between start() and stop(), and contents() waits for the writer before it reads.
 */
#include "ui/sessionlog/LoggingTerminalView.h"

#include "TestApp.h"
#include "core/shell/LinkOpener.h"
#include "core/shell/SessionContext.h"
#include "core/term/SessionLog.h"
#include "platform/Defaults.h"
#include "ui/sessionlog/LoggingButton.h"
#include "ui/sessionlog/SessionLogController.h"
#include "ui/term/TermSession.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Notes the requested URLs and reports success, so a link test launches no program and can tell
// opening from revealing.
class RecordingOpener : public LinkOpener {
public:
    QList<QUrl> opened;
    QList<QUrl> revealed;
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    bool reveal(const QUrl& url) override
    {
        revealed.append(url);
        return true;
    }
};

// The clock's fixed answer. The name in logFile() and the expected headers both depend on it, so
// changing it means changing that name too.
const QDateTime kStart(QDate(2026, 3, 1), QTime(14, 25, 1));

// A session log of its own in a temporary folder, logging `tab` when it starts.
struct LogWorld {
    // Members are destroyed in reverse order: the log goes first, while the settings, opener and
    // tab it was given still exist, and the folder is removed last.
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    RecordingOpener opener;
    std::shared_ptr<TermSession> tab = std::make_shared<TermSession>(false);
    std::unique_ptr<SessionLog> log;

    LogWorld()
    {
        defaults.set(SessionLog::folderKey, dir.filePath(QStringLiteral("logs")));
        SessionLog::Environment environment;
        environment.loginName = [] { return QStringLiteral("operator"); };
        environment.localHost = [] { return QStringLiteral("workstation"); };
        environment.now = [] { return kStart; };
        log = std::make_unique<SessionLog>(
            defaults, opener,
            [this] {
                // Names tab as the one to log; the output of a view that holds another session
                // must stay out of the file.
                return SessionLog::Source{tab->id(), &tab->ctx()};
            },
            environment);
    }

    QString logFile() const { return dir.filePath(QStringLiteral("logs/operator_workstation_2026-03-01_142501.txt")); }
    // Waits up to 20 seconds for the writer, so that pending text is in the file before it is
    // read. A file that cannot be opened gives "<missing>", which makes a comparison fail with a
    // readable text.
    QString contents()
    {
        EXPECT_TRUE(log->waitForWriter(20000));
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }
};

// A zsh without any start-up files, with a plain prompt, on a terminal of known size.
bool startZsh(TerminalView& view)
{
    QStringList env = TestApp::childEnvironment();
    // An inherited PS1 is dropped first, or the list would hold two entries for the same variable.
    env.removeIf([](const QString& entry) { return entry.startsWith(QStringLiteral("PS1=")); });
    env << QStringLiteral("PS1=quor$ ") << QStringLiteral("ZDOTDIR=/nonexistent");
    return view.startChild(QStringLiteral("/usr/bin/zsh"), {QStringLiteral("-f"), QStringLiteral("-i")}, env,
                           QStringLiteral("zsh"), QStringLiteral("/"));
}

// Types a line once the prompt is back (zsh's line editor echoes what arrives after its prompt).
bool typeAtPrompt(TerminalView& view, int prompts, const QByteArray& line)
{
    // Counts the prompts in the whole buffer, including the one to type at: the first line waits
    // for 1, the second for 2. After a screen reset the earlier prompts are gone and this count no
    // longer fits.
    const bool ready = TestApp::waitUntil([&] { return view.bufferText().count(QStringLiteral("quor$")) >= prompts; });
    if (ready)
        view.sendInput(line);
    return ready;
}

} // namespace

TEST(LoggingTerminalView, LogsARealZshSessionAsPlainLines)
{
    LogWorld w;
    LoggingTerminalView view;
    view.resize(view.sizeForCells(80, 24));
    view.setSession(w.tab);
    view.installSessionTap(*w.log);
    EXPECT_EQ(view.session(), w.tab);

    // Another tab's output never reaches this log.
    auto otherTab = std::make_shared<TermSession>(false);
    LoggingTerminalView other;
    other.resize(other.sizeForCells(80, 24));
    other.setSession(otherTab);
    other.installSessionTap(*w.log);

    w.log->start();
    ASSERT_TRUE(w.log->enabled());
    ASSERT_TRUE(startZsh(view));
    ASSERT_TRUE(other.startChild("/bin/sh", {"-c", "echo other tab output"}, TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(typeAtPrompt(view, 1, "echo hello\r")) << view.bufferText().toStdString();
    // Colour, a progress line rewritten in place, CR LF endings and a multi-byte character.
    ASSERT_TRUE(typeAtPrompt(view, 2, "printf '\\033[31mred\\033[0m ok\\r\\nstep 1\\rstep 2\\r\\ncaf\\303\\251\\n'\r"));
    ASSERT_TRUE(typeAtPrompt(view, 3, "exit\r"));
    // Both children must have ended before stop(), or output still on its way could be missing
    // from the log.
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.childPid() == 0; }));
    ASSERT_TRUE(TestApp::waitUntil([&] { return other.childPid() == 0; }));
    w.log->stop();

    // The log holds the lines as they ended up on screen: the colour codes are gone, "step 2" has
    // overwritten "step 1" after the bare CR, and the octal bytes 303 251 are the UTF-8 form of é.
    // The printf command keeps its backslashes, because the shell echoes them as ordinary text.
    const QString expected =
        SessionLog::header("operator", "workstation", kStart) +
        QStringLiteral("quor$ echo hello\n"
                       "hello\n"
                       "quor$ printf '\\033[31mred\\033[0m ok\\r\\nstep 1\\rstep 2\\r\\ncaf\\303\\251\\n'\n"
                       "red ok\n"
                       "step 2\n"
                       "caf\u00e9\n"
                       "quor$ exit\n");
    EXPECT_EQ(w.contents().toStdString(), expected.toStdString());
}

// A DCS that never ends (as `cat` of a binary file writes) ends at the next sequence, as on the screen:
// the log goes on after it.
TEST(LoggingTerminalView, GoesOnLoggingAfterAnUnterminatedString)
{
    LogWorld w;
    LoggingTerminalView view;
    view.resize(view.sizeForCells(80, 24));
    view.setSession(w.tab);
    view.installSessionTap(*w.log);
    w.log->start();
    ASSERT_TRUE(startZsh(view));
    // ESC P opens the string and no terminator follows. The next sequence is the ESC c of the
    // second printf, which ends the string and resets the terminal.
    ASSERT_TRUE(
        typeAtPrompt(view, 1, "printf 'before-dcs\\n\\033Pq#0;2;0;0;0\\n'; printf '\\033c'; echo after-dcs-marker\r"));
    // The reset clears the screen: from here on the prompts are counted anew.
    ASSERT_TRUE(TestApp::waitUntil([&] {
        return view.bufferText().contains(QStringLiteral("after-dcs-marker\nquor$"));
    })) << view.bufferText().toStdString();
    view.sendInput("echo still-logging\r");
    ASSERT_TRUE(
        TestApp::waitUntil([&] { return view.bufferText().contains(QStringLiteral("\nstill-logging\nquor$")); }));
    view.sendInput("exit\r");
    ASSERT_TRUE(TestApp::waitUntil([&] { return view.childPid() == 0; }));
    w.log->stop();

    const QStringList lines = w.contents().split(u'\n');
    // The reset took this line off the screen, but it must still be in the file.
    EXPECT_TRUE(lines.contains(QStringLiteral("before-dcs")));
    EXPECT_TRUE(lines.contains(QStringLiteral("after-dcs-marker"))) << w.contents().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("still-logging"))) << w.contents().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("quor$ exit"))) << w.contents().toStdString();
}

// The tap is installed from the beginning, so the first child's output passes it with the log off.
// The file must then hold the header and the second child's line, with nothing replayed from
// before start().
TEST(LoggingTerminalView, NothingIsCopiedWhileNoLogRuns)
{
    LogWorld w;
    LoggingTerminalView view;
    view.resize(view.sizeForCells(80, 24));
    view.setSession(w.tab);
    view.installSessionTap(*w.log);
    bool exited = false;
    QObject::connect(&view, &TerminalView::childExited, [&] { exited = true; });
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", "echo before the log"}, TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return exited; }));

    w.log->start();
    // Cleared before the second child starts; otherwise the wait would return at once on the first
    // child's exit and the log would stop too early.
    exited = false;
    ASSERT_TRUE(view.startChild("/bin/sh", {"-c", "echo during the log"}, TestApp::childEnvironment(), "sh", "/"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return exited; }));
    w.log->stop();
    EXPECT_EQ(w.contents().toStdString(),
              (SessionLog::header("operator", "workstation", kStart) + "during the log\n").toStdString());
}

TEST(LoggingTerminalView, MadeForASessionOfThePane)
{
    LogWorld w;
    auto session = std::make_shared<TermSession>(false);
    // Owns the view made below and deletes it. It is declared after w, so the view goes before the
    // log and the opener it was made with.
    QWidget parent;
    TerminalView* made = LoggingTerminalView::make(*session, *w.log, w.opener, &parent);
    auto* view = qobject_cast<LoggingTerminalView*>(made);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parent(), &parent);
    EXPECT_EQ(view->session(), session);
    view->openLink(QStringLiteral("https://example.com/a"), {}); // through the opener it was made with
    EXPECT_EQ(w.opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
    session.reset();
    EXPECT_EQ(view->session(), nullptr); // the view never keeps its session alive
}

TEST(LoggingTerminalView, LinkClicksFollowThePolicy)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("run-me.sh"));
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString& path : {script, notes}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Gives the script the owner's execute bit, which the notes lack; the table below expects it
    // to be revealed, not opened.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A link and what must come of it: the URLs passed to open and to reveal, and the session's
    // toast, where nullopt means no message.
    struct Case {
        QString link;
        QList<QUrl> opened;
        QList<QUrl> revealed;
        std::optional<QString> toast;
    };
    const Case cases[] = {
        {"https://example.com/a", {QUrl("https://example.com/a")}, {}, std::nullopt},
        {notes, {QUrl::fromLocalFile(notes)}, {}, std::nullopt},
        {script, {}, {QUrl::fromLocalFile(script)}, "Shown in file manager (not opened): run-me.sh"},
        {dir.filePath("missing.txt"), {}, {}, "Link not opened \u2014 file not found"},
    };
    for (const Case& c : cases) {
        auto session = std::make_shared<TermSession>(false);
        RecordingOpener opener;
        LoggingTerminalView view;
        view.setSession(session);
        view.setLinkOpener(&opener);
        view.openLink(c.link, {});
        EXPECT_EQ(opener.opened, c.opened) << c.link.toStdString();
        EXPECT_EQ(opener.revealed, c.revealed) << c.link.toStdString();
        EXPECT_EQ(session->ctx().toast(), c.toast) << c.link.toStdString();
    }

    // A view whose session is gone tells the main tab.
    RecordingOpener opener;
    SessionContext mainTab;
    LoggingTerminalView orphan;
    orphan.setSession(std::make_shared<TermSession>(false)); // released at once
    orphan.setMainTab(&mainTab);
    orphan.setLinkOpener(&opener);
    orphan.openLink(QStringLiteral("javascript:alert(1)"), {});
    ASSERT_TRUE(mainTab.toast());
    EXPECT_TRUE(mainTab.toast()->startsWith(QStringLiteral("Link not opened \u2014 ")));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST(LoggingButton, ShowsTheRunningLogAndStopsIt)
{
    LogWorld w;
    CyberTheme theme;
    theme.ok = 0x39FF14;
    LoggingButton button(theme, *w.log);
    EXPECT_TRUE(button.isHidden());
    EXPECT_EQ(button.toolTip(), QString());

    w.log->start();
    EXPECT_FALSE(button.isHidden());
    EXPECT_EQ(button.label(), QStringLiteral("LOGGING \u00B7 ") + LoggingButton::sizeText(w.log->sizeBytes()));
    EXPECT_EQ(button.toolTip(),
              QStringLiteral("Logging to ") + w.logFile() + QStringLiteral(" \u2014 click to stop (Ctrl+Shift+L)"));
    EXPECT_GT(button.sizeHint().width(), button.sizeHint().height());
    const QImage drawn = button.grab().toImage();
    EXPECT_FALSE(drawn.isNull());

    button.click();
    EXPECT_FALSE(w.log->enabled());
    EXPECT_TRUE(button.isHidden());
}

TEST(LoggingButton, SizeText)
{
    struct Case {
        qint64 bytes;
        QString text;
    };
    // The units are decimal: 1200 / 1000 gives 1.2 kB and 3,400,000 / 1,000,000 gives 3.4 MB,
    // while 999 is still shown in bytes. A negative size counts as 0.
    const Case cases[] = {{0, "0 bytes"}, {999, "999 bytes"}, {1200, "1.2 kB"}, {3'400'000, "3.4 MB"}, {-5, "0 bytes"}};
    // Fixes the decimal point, since a locale with a decimal comma could give "1,2 kB". The
    // default stays set for the rest of the process.
    QLocale::setDefault(QLocale::c());
    for (const Case& c : cases)
        EXPECT_EQ(LoggingButton::sizeText(c.bytes), c.text) << c.bytes;
}

TEST(SessionLogController, ChoosingAFolderMovesTheLog)
{
    LogWorld w;
    w.log->start();
    QFileDialog* dialog = SessionLogController::chooseFolder(*w.log);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), w.dir.filePath(QStringLiteral("logs")));
    const QString chosen = w.dir.filePath(QStringLiteral("elsewhere"));
    // Emitting the signal takes the place of the user's choice; reject() then closes the dialog
    // without making another one.
    emit dialog->fileSelected(chosen);
    dialog->reject();

    EXPECT_EQ(w.defaults.string(SessionLog::folderKey), chosen);
    // Changing the folder must not switch off a log that is running.
    EXPECT_TRUE(w.log->enabled());
    EXPECT_EQ(w.log->folderPath(), chosen);
    w.log->stop();
}
