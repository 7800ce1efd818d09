/*
 * Runs a terminal pane against real shells and checks what reaches the session, the log and the
 * view's text. The fixture builds the settings, tabs and session, and make() then creates the
 * pane, which starts its shell once its width allows and a window is there or enough checks have
 * passed. Tests type through the view and wait with TestApp::waitUntil, since the shell answers
 * through the event loop. The environment, the parts and the session's directory have to be set
 * before make(), as the start takes them from there. Clipboard tests add outside programs as
 * selection owners, and the last test answers the restart dialog without a pane.
 */
#include "ui/term/TerminalPane.h"

#include "ShellTestSupport.h"
#include "TestApp.h"
#include "core/shell/SessionContext.h"
#include "core/system/Clipboard.h"
#include "core/system/ClipboardWatcher.h"
#include "core/term/ShellPath.h"
#include "core/term/TerminalPaneRules.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalParts.h"
#include "ui/term/TerminalView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

using ShellTest::LogCapture;
using ShellTest::ScopedEnv;

namespace {

// Another program of the display that owns the clipboard or the primary selection
// (tests/fixtures/term/clipboard-owner.py): one that never answers, or one that answers with a text.
class SelectionOwner {
public:
    // A constructor cannot fail a test, so the result of the wait is kept and callers assert
    // owns() first, with errors() as the explanation. The wait allows 20 seconds for the
    // interpreter to start and take the selection. What it reads up to "owning" is used up here
    // and is not seen by said().
    SelectionOwner(const QStringList& args)
    {
        // Debian's own Python, which python3-xlib serves.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(QUORTERM_FIXTURES "/term/clipboard-owner.py")} + args);
        m_owns = TestApp::waitUntil([&] { return m_process.readAllStandardOutput().contains("owning"); }, 20000);
    }
    ~SelectionOwner()
    {
        // Waiting after the kill means the process has ended before the next owner of the same
        // selection is started. After quit() both calls find no running process and do nothing.
        m_process.kill();
        m_process.waitForFinished();
    }
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;
    bool owns() const { return m_owns; }
    // Reading empties the buffer, so a second call returns just what was written since the first.
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }
    // Whether the program has printed `word` since it owned the selection.
    bool said(const QByteArray& word)
    {
        // Each read empties the process's buffer, and callers poll this, so the pieces are
        // gathered: a word that arrives in two reads is still found, and one found once stays
        // found.
        m_said += m_process.readAllStandardOutput();
        return m_said.contains(word);
    }
    // The program ends as a killed one does, its windows and the selection with it.
    void quit()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    QByteArray m_said;
    bool m_owns = false;
};

// A pid of 0, which the view gives while it has no child, counts as not gone, so a test cannot
// pass on a shell that never started. True means the process has ended and its parent has
// collected it.
bool processGone(qint64 pid)
{
    return pid > 0 && !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); // a zombie still has its entry
}

// A tab's pane in a window of its own, running SHELL (sh unless a test says otherwise).
// A view whose next start fails before any child exists, as PtyChild's does when no pty can be had.
// (Lowering the process's descriptor limit instead would also break every other thread's poll().)
struct StartFailingView : TerminalView {
    using TerminalView::TerminalView;
    // Good for one start: startChild() clears it as it reads it, so the start after the failed one
    // runs a real shell.
    bool failNext = false;
    bool startChild(const QString& exe, const QStringList& args, const QStringList& env, const QString& argv0,
                    const QString& cwd) override
    {
        if (std::exchange(failNext, false))
            return false;
        return TerminalView::startChild(exe, args, env, argv0, cwd);
    }
};

// Makes the views that fail to start on request.
struct StartFailingParts : TerminalParts {
    using TerminalParts::TerminalParts;
    TerminalView* makeView(TermSession&, QWidget* parent) override { return new StartFailingView(parent); }
};

// Members are destroyed in reverse order, so the pane, declared last, goes first, while the tabs,
// parts and session it was given still exist. For the same reason the settings directory comes
// before the settings, and the settings and activation before the tabs. Keep that order when
// adding members.
struct Pane : ::testing::Test {
    ScopedEnv shellVariable{"SHELL", "/bin/sh"};
    // Before the session: its restart action keeps the parts.
    const ThemeCatalog catalog;
    Clipboard clipboard{QGuiApplication::clipboard()};
    TerminalParts plainParts{catalog, &clipboard};
    StartFailingParts failingParts{catalog};
    // Read by make(), so a test that wants failing views points this at failingParts before
    // calling it; changing it later has no effect on a pane already made.
    TerminalParts* parts = &plainParts;
    QTemporaryDir settingsDir;
    Defaults settings{settingsDir.filePath(QStringLiteral("settings.json"))};
    ShellTest::FakeActivation activation; // in the background until a test says otherwise
    TabCenter tabs{settings, activation};
    std::shared_ptr<TermSession> session = std::make_shared<TermSession>(false);
    CyberTheme theme = ThemeCatalog::originals().front();
    std::unique_ptr<TerminalPane> pane;

    // With shown false the pane gets no window, which suits tests that need the view and not its
    // shell. The width matters for the start: 640 is well above the limit of 100 that a view has
    // to exceed, and a test of the wait passes a smaller one.
    void make(bool shown = true, int width = 640)
    {
        pane = std::make_unique<TerminalPane>(session, tabs, *parts, theme, 12.0);
        pane->resize(width, 300);
        if (shown)
            pane->show();
    }
    TerminalView& view() { return *pane->view(); }
    SessionContext& ctx() { return session->ctx(); }
    // Needs make() first, since view() dereferences the pane. It tells that a child exists, not
    // that the shell is ready to read; tests that need that wait for a marker the shell prints.
    bool started()
    {
        return TestApp::waitUntil([&] { return view().childPid() > 0; });
    }
    // Searches the whole buffer, so text left by an earlier command, or the typed line itself,
    // matches as well. Markers are therefore best made by the shell: after typing echo
    // again-$((40+2)), "again-42" can come just from its output.
    bool screenHas(const QString& text)
    {
        return TestApp::waitUntil([&] { return view().bufferText().contains(text); });
    }
    // Runs a line in the shell and waits for a marker it prints.
    bool run(const QByteArray& line, const QString& marker)
    {
        view().sendInput(line + "\n");
        return screenHas(marker);
    }
};

} // namespace

TEST_F(Pane, StartsTheLoginShellOnceShownWithTheProgramsEnvironment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set before make(), because the shell takes its directory when it starts; the pwd in the line
    // typed below shows that it arrived.
    ctx().setCwd(dir.path());
    const QString ownCwd = QDir::currentPath();
    LogCapture log;
    std::vector<QUuid> announced;
    // Connected before make() so that the first start cannot be missed. The list is compared as a
    // whole later, so a second announcement would fail the test as surely as none.
    const auto listening =
        QObject::connect(&ctx(), &SessionContext::quorShellStarted, [&] { announced.push_back(session->id()); });
    make();
    ASSERT_TRUE(started());
    QObject::disconnect(listening);

    const QStringList waits = log.starting("QuorTerm term wait");
    ASSERT_EQ(waits.size(), 1) << log.all().join('\n').toStdString();
    EXPECT_EQ(waits[0], "QuorTerm term wait tries=0 window=true w=640.0");
    EXPECT_TRUE(log.contains("QuorTerm starting shell w=640.0"));
    EXPECT_EQ(ctx().shellPID(), view().childPid());
    EXPECT_EQ(ctx().shellExitCode(), std::nullopt);
    EXPECT_EQ(announced, std::vector<QUuid>{session->id()});
    EXPECT_TRUE(session->hasRestartAction());
    EXPECT_EQ(session->themeID(), theme.id);

    // One line reports five things, joined by colons. The dash in $0, "-sh", is how a Unix shell
    // is told it is a login shell, and grep -c prints 1 when exactly one COLORTERM=truecolor line
    // is in the environment.
    ASSERT_TRUE(run("echo \"env:$TERM_PROGRAM:$TERM:$0:$(pwd):$(env | grep -c '^COLORTERM=truecolor$')\"",
                    "env:QuorTerm:xterm-256color:-sh:" + dir.path() + ":1"))
        << view().bufferText().toStdString();
    // SHELL names the shell the tab runs: vim's :! and tmux start that one.
    ASSERT_TRUE(run("echo \"shell:$SHELL\"", "shell:/bin/sh")) << view().bufferText().toStdString();
    EXPECT_EQ(QDir::currentPath(), ownCwd) << "the directory is the shell's, not the program's";
}

TEST_F(Pane, AViewThatNeverGetsAWindowStartsAtTheFortySecondCheck)
{
    LogCapture log;
    make(false);
    ASSERT_TRUE(TestApp::waitUntil([&] { return view().childPid() > 0; }, 10000));
    // The loop builds the lines for tries 0, 10, 20, 30 and 40. Comparing the whole list shows
    // both that the wait logs at each tenth try and that the launch came before a line for try 50.
    // The width is taken from the view, since nothing has laid it out at a known size.
    QStringList expected;
    for (int tries = 0; tries <= 40; tries += 10)
        expected << QStringLiteral("QuorTerm term wait tries=%1 window=false w=%2.0").arg(tries).arg(view().width());
    EXPECT_EQ(log.starting("QuorTerm term wait"), expected);
}

TEST_F(Pane, AViewExactly100WideKeepsWaiting)
{
    LogCapture log;
    make(true, 100);
    ASSERT_EQ(view().width(), 100);
    // The condition is never met, so this just runs the event loop for 400 ms, time in which a
    // view one pixel wider would start its shell. The limit is exclusive: 100 waits, 101 launches.
    TestApp::waitUntil([] { return false; }, 400);
    EXPECT_EQ(view().childPid(), 0);
    EXPECT_EQ(log.starting("QuorTerm term wait"), QStringList{"QuorTerm term wait tries=0 window=true w=100.0"});
    pane->resize(101, 300);
    ASSERT_TRUE(TestApp::waitUntil([&] { return view().childPid() > 0; }, 1000)) << "launched at the next check";
    // Still no line but the one for tries=0: the launch came before the tenth try, where the next
    // line would be logged.
    EXPECT_LT(log.starting("QuorTerm term wait").size(), 2);
}

TEST_F(Pane, AnExitShowsTheBannerAndARestartStartsBelowIt)
{
    make();
    ASSERT_TRUE(started());
    std::vector<bool> alive;
    QObject::connect(pane.get(), &TerminalPane::aliveChanged, [&](bool a) { alive.push_back(a); });
    // The integration's marks for the `exit 3` the shell runs as its last command.
    const QDateTime now = QDateTime::currentDateTime();
    // These two marks leave a command running in the tracker, begun at the prompt and now
    // producing output. No mark for its end follows, so the record with exit 3 checked below has
    // to come from the shell's own exit.
    ctx().tracker().handle(ShellEvent::promptStart(), 0, now);
    ctx().tracker().handle(ShellEvent::outputStart(), 1, now);
    view().sendInput("exit 3\n");
    ASSERT_TRUE(screenHas("[Process exited (3)] Press Return to restart"));
    EXPECT_FALSE(ctx().tracker().running().has_value()) << "nothing goes on counting";
    ASSERT_FALSE(ctx().tracker().records().isEmpty());
    EXPECT_EQ(ctx().tracker().records().last().exit, 3);
    EXPECT_EQ(alive, std::vector<bool>{false});
    EXPECT_EQ(ctx().shellExitCode(), 3);
    EXPECT_EQ(ctx().shellPID(), 0);

    session->restartShell(); // nothing runs: starts at once, in the same view
    // Read with no wait in between: with no old shell to hang up, restartShell() has the new child
    // by the time it returns. A start put off to the event loop would fail here.
    EXPECT_GT(view().childPid(), 0);
    EXPECT_EQ(ctx().shellPID(), view().childPid());
    EXPECT_EQ(ctx().shellExitCode(), std::nullopt);
    ASSERT_TRUE(run("echo again-$((40+2))", "again-42"));
    const QString text = view().bufferText();
    // The banner is still in the buffer and the new shell's output lies after it, so the restart
    // neither cleared the view nor replaced it.
    EXPECT_LT(text.indexOf("[Process exited (3)]"), text.lastIndexOf("again-42"));
    EXPECT_EQ(alive, std::vector<bool>{false}) << "the host sets it back, not the pane";
}

TEST_F(Pane, ARestartAfterAThemeChangeLaunchesWithTheNewTheme)
{
    make();
    ASSERT_TRUE(started());
    ASSERT_EQ(session->themeID(), theme.id);
    const CyberTheme later = ThemeCatalog::originals().back();
    ASSERT_NE(later.id, theme.id);
    pane->apply(later, 12.0, false);
    const qint64 old = view().childPid();
    session->restartShell();
    // Both halves are needed: the old shell's pid would meet "greater than 0" at once, and the 0
    // of a view between two shells would meet "not the old one".
    ASSERT_TRUE(TestApp::waitUntil([&] { return view().childPid() > 0 && view().childPid() != old; }));
    EXPECT_EQ(session->themeID(), later.id);
    // The theme reaches the shell through its environment, which is fixed at the start. That is
    // why the change made by apply() shows in the shell after the restart.
    ASSERT_TRUE(run("echo theme=$QUORTERM_PROMPT", "theme=" + later.id.toUtf8()));
}

TEST_F(Pane, ARestartHangsUpTheRunningShellAndStartsAnotherWithoutABanner)
{
    LogCapture log;
    make();
    ASSERT_TRUE(started());
    ASSERT_TRUE(run("echo first-ready", "first-ready\n"));
    const qint64 old = view().childPid();
    bool aliveChanged = false;
    QObject::connect(pane.get(), &TerminalPane::aliveChanged, [&] { aliveChanged = true; });

    session->restartShell();
    // The request stays pending from the hang-up until the old shell has ended and the new one is
    // started; the check after the wait sees it cleared. This differs from a restart with no shell
    // running, which starts within the call.
    EXPECT_TRUE(session->pendingRestart());
    ASSERT_TRUE(TestApp::waitUntil([&] { return view().childPid() > 0 && view().childPid() != old; }));
    EXPECT_FALSE(session->pendingRestart());
    EXPECT_TRUE(log.contains(QStringLiteral("QuorTerm: restart — SIGHUP old shell pid=%1").arg(old)));
    EXPECT_TRUE(log.starting("QuorTerm: restart — old shell").isEmpty()) << "it went on the hang-up";
    ASSERT_TRUE(run("echo second-ready", "second-ready\n"));
    EXPECT_FALSE(view().bufferText().contains("Process exited"));
    EXPECT_FALSE(aliveChanged);
    // Checked without waiting, unlike after the kill in the next test: once the new shell has
    // answered, the old one must already have been collected and not remain as a zombie.
    EXPECT_TRUE(processGone(old));
}

TEST_F(Pane, AShellThatIgnoresTheHangUpIsKilled)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("stubborn");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The empty trap makes the shell ignore SIGHUP, and the endless loop keeps it alive even when
    // read fails. The marker is printed after the trap is set and carries the script's pid, so
    // seeing it proves that the hang-up will be ignored and that the view's child is this script.
    file.write("#!/bin/sh\ntrap '' HUP\necho stubborn-$$\nwhile :; do read line; done\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnv stubborn("SHELL", script.toUtf8());

    LogCapture log;
    make();
    ASSERT_TRUE(started());
    const qint64 old = view().childPid();
    ASSERT_TRUE(screenHas(QStringLiteral("stubborn-%1").arg(old)));
    session->restartShell();
    ASSERT_TRUE(TestApp::waitUntil([&] { return view().childPid() > 0 && view().childPid() != old; }, 5000));
    EXPECT_TRUE(log.contains(QStringLiteral("QuorTerm: restart — old shell %1 still alive, SIGKILL").arg(old)));
    EXPECT_TRUE(TestApp::waitUntil([&] { return processGone(old); }));
    EXPECT_FALSE(view().bufferText().contains("Process exited"));
}

TEST_F(Pane, AShellThatCannotStartIsReportedAsAnExitWithoutACode)
{
    LogCapture log;
    // Has to come before make(), since the pane gets its view from these parts. It is also what
    // makes the cast to StartFailingView further down valid.
    parts = &failingParts;
    make();
    ASSERT_TRUE(started());
    view().sendInput("exit 0\n");
    ASSERT_TRUE(screenHas("[Process exited (0)]"));
    // The exit above has set the pane to not alive, and the pane does not set it back by itself.
    // The test does it in the host's place, so that the later check of alive() shows the effect of
    // the failed start and not of that first exit.
    pane->setAlive(true);

    int announced = 0;
    const auto listening = QObject::connect(&session->ctx(), &SessionContext::quorShellStarted, [&] { ++announced; });
    // The pty cannot be made (descriptors or ptys used up): the start fails inside the program.
    static_cast<StartFailingView&>(view()).failNext = true;
    session->restartShell();
    // Disconnected before the working restart at the end, so the count covers the failed start
    // alone.
    QObject::disconnect(listening);

    // The question mark stands where a code would be, matching the empty shellExitCode() below. It
    // also tells this banner from the "(0)" one already in the buffer.
    ASSERT_TRUE(screenHas("[Process exited (?)] Press Return to restart"));
    EXPECT_FALSE(pane->alive());
    EXPECT_EQ(ctx().shellPID(), 0);
    EXPECT_EQ(ctx().shellExitCode(), std::nullopt);
    EXPECT_EQ(announced, 0) << "a shell that never ran is not announced";
    EXPECT_EQ(log.starting("QuorTerm: shell /bin/sh did not start").size(), 1) << log.all().join('\n').toStdString();

    session->restartShell(); // and the next start works again
    ASSERT_TRUE(started());
}

TEST_F(Pane, DirectoryAndTitleReportsReachTheSession)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    make();
    ASSERT_TRUE(started());
    // OSC 7 reports the directory as a file URL, ended by the BEL character. The doubled
    // backslashes leave the escapes for the shell's printf to produce, and uname -n fills in this
    // machine's name as the host.
    view().sendInput("printf '\\033]7;file://%s%s\\007' \"$(uname -n)\" '" + dir.path().toUtf8() + "'\n");
    ASSERT_TRUE(TestApp::waitUntil([&] { return ctx().cwd() == dir.path(); }));
    EXPECT_TRUE(ctx().cwdFromOSC());

    ASSERT_TRUE(run("printf '\\033]7;file:///no/such/place\\007'; printf '\\033]7;/also/missing\\007'; echo sent-1",
                    "sent-1\n"));
    // The title carries outer spaces and a control character in the middle. The session should
    // hold "mytitle": trimmed, with \001 dropped and nothing put in its place.
    ASSERT_TRUE(run("printf '\\033]2;  my\\001title  \\007'; echo sent-2", "sent-2\n"));
    ASSERT_TRUE(TestApp::waitUntil([&] { return session->terminalTitle() == "mytitle"; }))
        << session->terminalTitle().toStdString();
    // The two bad reports, a missing directory and a bare path that is no URL, were printed before
    // the title. Output is read in order, so once the title has arrived they have been handled,
    // and the directory from the first report must still stand.
    EXPECT_EQ(ctx().cwd(), dir.path());
}

TEST_F(Pane, ThemeColoursAndFontReachTheView)
{
    // An unknown family must not reach the view; the system's fixed-width font is expected in its
    // place, as a proportional one would break the cell grid.
    theme.fontFamily = QStringLiteral("No Such Font Family");
    make(false);
    EXPECT_EQ(view().foregroundColor(), CyberTheme::color(theme.fg));
    EXPECT_EQ(view().backgroundColor(), CyberTheme::color(theme.bg));
    EXPECT_EQ(view().caretColor(), CyberTheme::color(theme.cursor));
    EXPECT_NEAR(view().selectionBackground().alphaF(), 0.4, 0.01);
    EXPECT_EQ(view().font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_DOUBLE_EQ(view().font().pointSizeF(), 12.0);

    CyberTheme other = ThemeCatalog::originals().back();
    pane->apply(other, 15, false);
    EXPECT_EQ(view().backgroundColor(), CyberTheme::color(other.bg));
    EXPECT_DOUBLE_EQ(view().font().pointSizeF(), 15.0);
    pane->apply(other, std::numeric_limits<double>::quiet_NaN(), false);
    EXPECT_GT(view().font().pointSizeF(), 0) << "a nonsense size falls back to the default";
}

TEST_F(Pane, TheTextContextIsTheSelectionOrTheRecentLines)
{
    make(false);
    // Sixty columns hold each fed line without wrapping. The text goes straight into the view, so
    // no shell prompt mixes with it: "  first line  ", a blank line and "second line" should come
    // back as two trimmed lines.
    view().resize(view().sizeForCells(60, 10));
    view().feed("  first line  \r\n\r\nsecond line\r\n");
    // The provider is copied out of the context, so it outlives the pane reset below. Called after
    // that, it has to notice that the view is gone and return nothing.
    const auto provider = ctx().terminalContext();
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider(), QStringLiteral("first line\nsecond line"));
    view().selectAll();
    EXPECT_TRUE(provider()->contains("second line"));
    pane.reset();
    EXPECT_EQ(provider(), std::nullopt) << "the view is gone";
}

TEST_F(Pane, RefocusGivesTheKeyboardBackToTheCurrentTerminal)
{
    make();
    activation.activate(pane.get());
    view().clearFocus();
    ASSERT_NE(pane->focusWidget(), &view());
    TerminalFocus::refocus(tabs);
    EXPECT_TRUE(TestApp::waitUntil([&] { return pane->focusWidget() == &view(); }, 5000));
}

TEST_F(Pane, RemovingATabsPaneClosesItsSessionButNeverTheMainOne)
{
    make();
    ASSERT_TRUE(started());
    const qint64 pid = view().childPid();
    ASSERT_EQ(tabs.session(session->id()), session);
    // The fixture still holds the session through its own pointer, so the lookup that now finds
    // nothing shows that the tabs let go of it, not that the object died.
    pane.reset();
    EXPECT_EQ(tabs.session(session->id()), nullptr);
    EXPECT_FALSE(session->hasRestartAction());
    EXPECT_TRUE(TestApp::waitUntil([&] { return processGone(pid); }));

    {
        // The pane goes at the closing brace, the same removal as above but on the main session,
        // which the tabs must keep.
        TerminalPane mainPane(tabs.mainSession(), tabs, plainParts, theme, 12.0);
    }
    EXPECT_EQ(tabs.session(tabs.mainSession()->id()), tabs.mainSession());
}

// A login zsh builds no PATH worth having (its own lacks /usr/sbin and /usr/games, and Debian's zshenv
// leaves it): it gets the program's, or login.defs' default when the program has none.
TEST_F(Pane, ALoginZshGetsTheProgramsPathOrTheSystemDefault)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable())
        GTEST_SKIP() << "zsh is not installed";
    ScopedEnv zsh("SHELL", "/usr/bin/zsh");
    const bool root = ::geteuid() == 0;
    const QString fallback = ShellPath::value(std::nullopt, root);
    // The fallback comes from the function under test, so it is checked for a plausible directory
    // first; otherwise an empty result could be compared with itself in the second case.
    EXPECT_TRUE(fallback.split(u':').contains(root ? QStringLiteral("/usr/sbin") : QStringLiteral("/usr/bin")))
        << fallback.toStdString();
    struct Case {
        const char* name;
        QByteArray programPath;
        QString shellPath;
    };
    const Case cases[] = {
        {"the program's own", "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/usr/games:/opt/quor-test",
         QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin:/usr/games:/opt/quor-test")},
        {"none", "", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv path("PATH", c.programPath);
        // The old pane goes first, which closes its session, so each case needs a new one. PATH is
        // already changed at this point, before make() starts the shell that takes it over.
        pane.reset();
        session = std::make_shared<TermSession>(false);
        make();
        ASSERT_TRUE(started());
        EXPECT_EQ(ctx().programName(), QStringLiteral("zsh"));
        // The check is the shell's, so the typed line never reads as its answer.
        const QByteArray check =
            "[[ $PATH == '" + c.shellPath.toUtf8() + "' ]] && echo PATH-O''K || echo \"PATH-B''AD:$PATH\"";
        EXPECT_TRUE(run(check, QStringLiteral("PATH-OK"))) << view().bufferText().toStdString();
    }
}

// The owner of the clipboard is another program, which may hang: a paste asks it and goes on, so the
// window keeps answering; when the owner stays silent the status line says so, and the next paste from an
// owner that answers reaches the shell. Each way in: the chord, the menu's paste, the middle button.
TEST_F(Pane, APasteNeverWaitsForTheClipboardsOwner)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable())
        GTEST_SKIP() << "zsh is not installed";
    ScopedEnv zsh("SHELL", "/usr/bin/zsh");
    make();
    ASSERT_TRUE(started());
    ASSERT_TRUE(run("echo READY-$((6*7))", QStringLiteral("READY-42"))) << view().bufferText().toStdString();

    struct Case {
        const char* name;
        const char* selection;
        std::function<void()> paste;
    };
    // Presses and releases in the middle of the first cell, so rounding cannot put the point in a
    // neighbour. Both events are sent directly and handled before this returns.
    const auto press = [&](Qt::MouseButton button) {
        const QPoint pos(view().cellWidth() / 2, view().cellHeight() / 2);
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(pos), QPointF(view().mapToGlobal(pos)), button, button,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(pos), QPointF(view().mapToGlobal(pos)), button, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(&view(), &up);
    };
    const Case cases[] = {
        {"Ctrl+Shift+V", "CLIPBOARD",
         [&] {
             QKeyEvent chord(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
             QCoreApplication::sendEvent(&view(), &chord);
         }},
        {"the menu's paste", "CLIPBOARD", [&] { view().pasteClipboard(); }},
        {"the middle button", "PRIMARY", [&] { press(Qt::MiddleButton); }},
    };
    int sent = 0;
    view().setWillSendUserInput([&] { ++sent; });
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers the marker, since the buffer keeps the earlier rounds: pasted-1-42, pasted-2-42
        // and pasted-3-42 cannot be taken for one another.
        ++round;
        ctx().clearToast();
        {
            // The inner block ends this program before the answering one starts, so the second
            // paste meets a new owner of the same selection.
            SelectionOwner hung({QStringLiteral("mute"), QString::fromLatin1(c.selection)});
            ASSERT_TRUE(hung.owns()) << hung.errors().toStdString();
            // The window's own timers, as its repaints and the window manager's pings would see it.
            int turns = 0;
            QTimer beat;
            QObject::connect(&beat, &QTimer::timeout, [&] { ++turns; });
            beat.start(5);
            std::optional<int> turnsAtToast;
            // The count is taken inside the signal, at the moment the message appears; read after
            // the wait it could include later turns. With a beat of 5 ms, 10 turns mean about 50
            // ms of running loop, whereas a paste that blocked would leave the timer no chance to
            // fire.
            const auto told = QObject::connect(&ctx(), &SessionContext::toastChanged, [&] {
                if (ctx().toast())
                    turnsAtToast = turns;
            });
            const int sentBefore = sent;
            c.paste();
            EXPECT_EQ(sent, sentBefore) << "nothing to paste yet";
            ASSERT_TRUE(TestApp::waitUntil([&] { return turnsAtToast.has_value(); }));
            QObject::disconnect(told);
            EXPECT_EQ(ctx().toast(), TerminalPaneRules::pasteUnansweredToast);
            EXPECT_GE(*turnsAtToast, 10) << "the event loop ran while the owner was asked";
            EXPECT_EQ(sent, sentBefore);
        }

        QTemporaryDir dir;
        QFile text(dir.filePath(QStringLiteral("text")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // The pasted text has no line end, so the shell holds it unrun on its input line. The test
        // first finds it there as pasted, expression and all, and the empty run() then sends
        // Return, which turns $((6*7)) into 42.
        const QString line = QStringLiteral("echo pasted-%1-$((6*7))").arg(round);
        text.write(line.toUtf8());
        text.close();
        SelectionOwner answering({QStringLiteral("text"), text.fileName(), QString::fromLatin1(c.selection)});
        ASSERT_TRUE(answering.owns()) << answering.errors().toStdString();
        c.paste();
        ASSERT_TRUE(screenHas(line)) << view().bufferText().toStdString();
        ASSERT_TRUE(run("", QStringLiteral("pasted-%1-42").arg(round))) << view().bufferText().toStdString();
    }
}

// xclip holds a copy of megabytes, which it serves in increments one transfer at a time; a paste pressed
// while another reader (the clipboard's history) is taking that transfer reaches the program whole.
TEST_F(Pane, ALargeCopyAnotherReaderTakesIsPastedWhole)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/zsh")).isExecutable())
        GTEST_SKIP() << "zsh is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        GTEST_SKIP() << "xclip is not installed";
    ScopedEnv zsh("SHELL", "/usr/bin/zsh");
    make();
    ASSERT_TRUE(started());
    ASSERT_TRUE(run("echo READY-$((6*7))", QStringLiteral("READY-42"))) << view().bufferText().toStdString();

    // One line: a paste sends line ends as the Return key, and the sum is of the bytes as copied.
    const qsizetype size = 3 * 1000 * 1000;
    QByteArray text;
    while (text.size() < size)
        text += "abcdefghijklmnopqrstuvwxyz0123456789";
    // The 36-byte pattern does not divide the size: 83,334 copies make 3,000,024 bytes, and the
    // last 24 are cut off so that head -c below is satisfied by exactly this text.
    text.truncate(size);
    const QByteArray sum = QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("copy")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QProcess xclip;
    // With -quiet xclip stays in the foreground, so this process remains the clipboard's owner and
    // the kill at the end reaches it. Otherwise it would leave a background copy behind.
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-quiet"), file.fileName()});
    ASSERT_TRUE(xclip.waitForStarted());
    // xclip owns the clipboard once the history holds its copy (a change told may be an earlier owner's end).
    const QString copied = QString::fromLatin1(text);
    ASSERT_TRUE(TestApp::waitUntil(
        [&] { return !clipboard.history().items().isEmpty() && clipboard.history().items().front() == copied; },
        60000));

    ctx().clearToast();
    // The paste goes to head only once the terminal is raw: a cooked line holds 4 KB.
    view().sendInput("stty raw -echo; print -r -- RAW-$((1+1)); print -r -- SUM-$(head -c " + QByteArray::number(size) +
                     " | md5sum | cut -c1-32)-END; stty sane\n");
    // RAW-2 is printed after stty has switched the terminal, so the paste cannot start too early.
    // The typed line holds the expression and does not match.
    ASSERT_TRUE(screenHas(QStringLiteral("RAW-2"))) << view().bufferText().toStdString();
    // Another reader takes xclip's transfer as the paste asks.
    std::optional<Clipboard::Look> other;
    // Begins the other read without waiting for it, so the paste sent next finds a transfer under
    // way. The result arrives through the callback while the later waits run the event loop.
    ASSERT_TRUE(clipboard.look(
        Clipboard::Selection::clipboard, [&](const Clipboard::Look& l) { other = l; }, true));
    QKeyEvent chord(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(&view(), &chord);
    // The line typed ends in "-END" too; the sum's line is only the shell's.
    const QRegularExpression said(QStringLiteral("SUM-[0-9a-f]{32}-END"));
    // Ends on a message as well as on the sum: head waits for all 3,000,000 bytes, so after a
    // failed paste the sum would not come and the test would sit out the two minutes.
    ASSERT_TRUE(TestApp::waitUntil([&] { return view().bufferText().contains(said) || ctx().toast(); }, 120000))
        << view().bufferText().toStdString();
    EXPECT_FALSE(ctx().toast().has_value()) << ctx().toast().value_or(QString()).toStdString();
    EXPECT_TRUE(screenHas(QString::fromLatin1("SUM-" + sum + "-END"))) << view().bufferText().right(300).toStdString();
    ASSERT_TRUE(TestApp::waitUntil([&] { return other.has_value(); }, 60000));
    EXPECT_EQ(other->outcome, Clipboard::Look::Outcome::text);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, megabytes each, on a
    // mismatch.
    EXPECT_TRUE(other->utf8 == text);
    xclip.kill();
    xclip.waitForFinished();
}

// A paste whose owner quits in the middle, once asked for its text, pastes nothing, and the status line
// says why.
TEST_F(Pane, APasteWhoseOwnerQuitsSaysSo)
{
    make();
    ASSERT_TRUE(started());
    ASSERT_TRUE(run("echo READY-$((6*7))", QStringLiteral("READY-42"))) << view().bufferText().toStdString();
    int sent = 0;
    view().setWillSendUserInput([&] { ++sent; });
    ctx().clearToast();
    SelectionOwner owner({QStringLiteral("hangs")});
    ASSERT_TRUE(owner.owns()) << owner.errors().toStdString();
    view().pasteClipboard();
    // The owner has to be asked before it is ended. If it quit earlier, the paste would find no
    // owner at all, which is a different case from one that goes away in the middle.
    ASSERT_TRUE(TestApp::waitUntil([&] { return owner.said("asked"); }));
    owner.quit();
    ASSERT_TRUE(TestApp::waitUntil([&] { return ctx().toast().has_value(); }, 60000));
    EXPECT_EQ(ctx().toast(), TerminalPaneRules::pasteMissToast(TerminalPaneRules::PasteMiss::ownerGone));
    EXPECT_EQ(sent, 0);
}

TEST(TermSessionJobs, ARestartOverJobsIsConfirmedInADialog)
{
    struct Case {
        const char* button;
        bool restart;
    };
    for (const Case& c : {Case{"Restart Shell", true}, Case{"Not Now", false}}) {
        TermSession session(false);
        // Queued before confirmRestart(), which does not return until the dialog is answered; the
        // timer then fires inside the dialog's own event loop and clicks the button there.
        // References captured here stay valid, since the call ends within the same pass of the
        // loop.
        QTimer::singleShot(0, [&] {
            TestApp::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            EXPECT_EQ(box->objectName(), QStringLiteral("restartForPrompt"));
            EXPECT_TRUE(box->informativeText().contains(QStringLiteral("3 background jobs")));
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QString::fromLatin1(c.button))
                    button->click();
        });
        EXPECT_EQ(session.confirmRestart(3), c.restart) << c.button;
    }
}
