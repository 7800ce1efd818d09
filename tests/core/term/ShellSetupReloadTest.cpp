/*
 * Checks how a changed prompt choice reaches shells that are already running. A test registers
 * fake sessions, applies a change through the setup object, and then reads what was recorded: the
 * signals sent, each session's restart count, its pending flag and the toasts. A ready shell can
 * take a new native prompt through SIGUSR1; otherwise the session is restarted, put off until its
 * command ends, or left alone. The plain ShellJobs tests and the last test start real processes
 * instead, because they depend on what the system reports.
 */
#include "ShellSetupFixture.h"
#include "core/shell/ShellEvent.h"
#include "core/term/ShellJobs.h"
#include "core/term/ShellSetup.h"
#include "support/TestLoop.h"

#include <QDateTime>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// What a session ends up with after a prompt change.
struct Outcome {
    bool signalled = false;
    int restarts = 0;
    bool pending = false;
    // Empty stands for no toast at all, so a row that expects silence writes "".
    QString toast;

    bool operator==(const Outcome&) const = default;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Outcome. Without it a failed comparison would print raw bytes.
void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "{signalled=" << o.signalled << " restarts=" << o.restarts << " pending=" << o.pending << " toast=\""
        << o.toast.toStdString() << "\"}";
}

// Leaves the session with a command running: the tracker sees a prompt, a command line and the
// start of its output, but no end. A test that needs the command to finish sends commandEnd
// itself.
void startCommand(FakeSession& session)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    CommandTracker& tracker = session.context.tracker();
    tracker.handle(ShellEvent::promptStart(), 1, now);
    tracker.handle(ShellEvent::currentCommand(QStringLiteral("sleep 100")), 1, now);
    tracker.handle(ShellEvent::outputStart(), 2, now);
}

const QString deferred = QStringLiteral("Prompt changes after the running command — or Shell ▸ Restart Shell");

} // namespace

// The focused context is separate from the sessions' own contexts, so a test can tell a toast for
// the focused window from one shown in the session that was changed.
class PromptReload : public ShellSetupFixture {
protected:
    // The registry holds a plain pointer to this. Tests that point it at a local context set it
    // back before that local goes out of scope.
    SessionContext active;

    void SetUp() override
    {
        // An override replaces the base version, so the fixture's own set-up has to be called by
        // hand.
        ShellSetupFixture::SetUp();
        registry.focusedContext = &active;
        active.setCwd(home() + QStringLiteral("/src"));
    }

    // Gathers the recorded effects on one session. A signal counts only if both the pid and
    // SIGUSR1 match, and a missing toast becomes an empty string.
    Outcome outcome(FakeSession& session) const
    {
        Outcome result;
        for (const auto& [pid, signal] : signalsSent)
            result.signalled |= pid == session.context.shellPID() && signal == SIGUSR1;
        result.restarts = session.restarts;
        result.pending = session.pending;
        result.toast = session.context.toast().value_or(QString());
        return result;
    }

    // Writes the setting directly, which gives a test its starting choice without going through
    // setPromptStyle and applying a change.
    void store(const char* choice) { defaults->set(QStringLiteral("promptStyle"), QString::fromUtf8(choice)); }
};

// The target decides first. Between native styles a ready shell is signalled, even while a command
// runs, and an unready one is restarted or deferred. A move to "keep" restarts even a ready shell:
// "a" to "keep" with ready set gives no signal, one restart and the "yours" toast. With a
// framework installed "auto" also means the user's prompt, and then an unready shell coming from
// "keep" needs nothing.
TEST_F(PromptReload, ChangesReachEachShellTheRightWay)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        bool framework;
        bool ready;
        bool running;
        Outcome expected;
    };
    // The toast names the kind of prompt, not the style, so a change to "c" reads "Cyberpunk". The
    // session's folder is shown with the home part shortened to ~.
    const QString cyber = QStringLiteral("Prompt: Cyberpunk — shell restarted in ~/work");
    const QString yours = QStringLiteral("Prompt: yours — shell restarted in ~/work");
    const std::vector<Case> cases{
        {"native to native, ready: reload in place", "a", "c", false, true, false, {true, 0, false, ""}},
        {"native to native, not ready: restart", "a", "c", false, false, false, {false, 1, false, cyber}},
        {"native to native while a command runs, ready: still a signal",
         "a",
         "c",
         false,
         true,
         true,
         {true, 0, false, ""}},
        {"keep to native, not ready, command running: deferred",
         "keep",
         "a",
         false,
         false,
         true,
         {false, 0, true, deferred}},
        {"native to keep, ready: restart", "a", "keep", false, true, false, {false, 1, false, yours}},
        {"native to keep, not ready: restart", "a", "keep", false, false, false, {false, 1, false, yours}},
        {"native to keep while a command runs: deferred", "a", "keep", false, true, true, {false, 0, true, deferred}},
        {"keep to auto with a framework, not ready: left alone",
         "keep",
         "auto",
         true,
         false,
         false,
         {false, 0, false, ""}},
        {"keep to auto with a framework, ready: restart", "keep", "auto", true, true, false, {false, 1, false, yours}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A framework must count only in the rows that ask for one, so each row begins without a
        // .zshrc.
        QFile::remove(home() + QStringLiteral("/.zshrc"));
        if (c.framework)
            installFramework("eval \"$(starship init zsh)\"");
        // Every row uses pid 4242 again. A session or signal kept from the row before would be
        // counted in this row's outcome.
        registry.sessions.clear();
        signalsSent.clear();
        FakeSession& session = registry.add(4242, c.ready);
        session.context.setCwd(home() + QStringLiteral("/work"));
        if (c.running)
            startCommand(session);

        // Both choices are passed in, so this test leaves the stored promptStyle alone.
        setup->applyPromptChange(catalog, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(outcome(session), c.expected);
    }
}

TEST_F(PromptReload, SwitchingStylesSignalsEveryReadyShell)
{
    // The stored choice must differ from the new one, or setPromptStyle would find nothing to
    // apply.
    store("a");
    FakeSession& first = registry.add(101, true);
    FakeSession& second = registry.add(202, true);
    setup->setPromptStyle(catalog, QStringLiteral("c"));

    // Comparing whole vectors also checks the order of registration and that no shell is signalled
    // twice.
    EXPECT_EQ(signalsSent, (std::vector<std::pair<qint32, int>>{{101, SIGUSR1}, {202, SIGUSR1}}));
    EXPECT_EQ(first.restarts + second.restarts, 0);
    // One toast appears in the focused context, however many shells were signalled.
    EXPECT_EQ(active.toast(), std::optional<QString>(QStringLiteral("Prompt: C · Corp Terminal")));
    // The files are current before any shell redraws.
    EXPECT_EQ(stateFile("prompt-style"), "c");
    EXPECT_TRUE(stateFile("prompt-theme").startsWith("neon-tokyo c "));
}

// "mine" is another word for "keep", so the resolved choice is the same before and after. The
// session is ready and has a pid, which leaves the unchanged choice as the reason for the silence.
TEST_F(PromptReload, AnUnchangedChoiceAppliesNothing)
{
    store("keep");
    FakeSession& session = registry.add(101, true);
    setup->setPromptStyle(catalog, QStringLiteral("mine"));
    EXPECT_TRUE(signalsSent.empty());
    EXPECT_EQ(session.restarts, 0);
    EXPECT_EQ(session.context.toast(), std::nullopt);
    EXPECT_EQ(active.toast(), std::nullopt);
    // The file holds the resolved word, not the alias that was passed in.
    EXPECT_EQ(stateFile("prompt-style"), "keep");
}

// With a framework installed "auto" and "keep" both leave the user's prompt in place, so no shell
// would look different. The toast confirms an explicit "keep"; the way back to "auto" stays
// silent.
TEST_F(PromptReload, KeepMineIsAnnouncedOnlyForKeep)
{
    installFramework("source ~/.p10k.zsh");
    struct Case {
        const char* from;
        const char* to;
        std::optional<QString> toast;
    };
    const std::vector<Case> cases{
        {"auto", "keep", QStringLiteral("Prompt: keep mine (this shell unchanged)")},
        {"keep", "auto", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // A new context for each row, since the toast of the first row would otherwise still be
        // there when the second expects none.
        SessionContext fresh;
        registry.focusedContext = &fresh;
        store(c.from);
        setup->setPromptStyle(catalog, QString::fromUtf8(c.to));
        EXPECT_EQ(fresh.toast(), c.toast);
        // The local context ends with this iteration, and the registry must not keep a pointer to
        // it.
        registry.focusedContext = &active;
    }
}

// Covers a ready session without a view, a ready one without a shell and an unready one without a
// view. Pid 0 must not reach kill(2), where it means the caller's whole process group.
TEST_F(PromptReload, SessionsWithoutViewsOrShellsAreSkipped)
{
    FakeSession& closing = registry.add(101, true);
    closing.view = false;
    FakeSession& noShell = registry.add(0, true);
    FakeSession& restarting = registry.add(303, false);
    restarting.view = false;
    setup->applyPromptChange(catalog, QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_TRUE(signalsSent.empty());
    EXPECT_EQ(closing.restarts + noShell.restarts + restarting.restarts, 0);
    EXPECT_EQ(active.toast(), std::nullopt); // nobody was signalled
}

TEST_F(PromptReload, DeferredRestartHappensOnceAtTheNextPrompt)
{
    store("keep");
    // Not ready, so the change to a native style needs a restart, and the running command puts
    // that off.
    FakeSession& session = registry.add(101, false);
    startCommand(session);
    setup->setPromptStyle(catalog, QStringLiteral("a"));
    setup->setPromptStyle(catalog, QStringLiteral("b")); // still running: still one deferred restart
    EXPECT_TRUE(session.pending);
    EXPECT_EQ(session.restarts, 0);

    // The command ends; the bridge clears the flag and asks again at the next prompt start.
    session.context.tracker().handle(ShellEvent::commandEnd(0), 3, QDateTime::currentDateTimeUtc());
    session.pending = false;
    // Whether the prompt is native is worked out again from the choice stored now, so the deferred
    // restart follows the latest change and not the one that first set the flag.
    ShellSetup::restartShellForPromptChange(setup->wouldUseNative(setup->promptStyle(catalog)), session);
    EXPECT_EQ(session.restarts, 1);
    EXPECT_FALSE(session.pending);
    EXPECT_TRUE(session.context.toast()->startsWith(QStringLiteral("Prompt: Cyberpunk — shell restarted in ")));
}

TEST_F(PromptReload, ARestartClearsAnOlderDeferredOne)
{
    FakeSession& session = registry.add(101, false);
    session.pending = true; // left from a change made while a command ran
    // The first argument says whether the new prompt is native; false means the user's own.
    ShellSetup::restartShellForPromptChange(false, session);
    EXPECT_EQ(session.restarts, 1);
    EXPECT_FALSE(session.pending); // the fresh shell is not restarted again at its first prompt
}

// Background jobs would be lost with the shell, so their number is put to the user first.
// Declining leaves the shell running, sets no pending flag and shows a toast that names the menu
// command.
TEST_F(PromptReload, AShellWithJobsIsRestartedOnlyWhenTheUserSaysSo)
{
    struct Case {
        const char* name;
        int jobs;
        bool answer;
        // The job counts the session was asked about. The first row stays empty and still restarts
        // although its answer is false, which shows that without jobs the answer is not consulted.
        QList<int> asked;
        int restarts;
    };
    const std::vector<Case> cases{
        {"no jobs: no question", 0, false, {}, 1},
        {"jobs, the user agrees", 2, true, {2}, 1},
        {"jobs, the user declines", 1, false, {1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSession& session = registry.add(101, false);
        session.jobs = c.jobs;
        session.answer = c.answer;
        ShellSetup::restartShellForPromptChange(false, session);
        EXPECT_EQ(session.asked, c.asked);
        EXPECT_EQ(session.restarts, c.restarts);
        EXPECT_FALSE(session.pending) << "nothing restarts it behind the user's back later";
        if (c.restarts == 0) {
            EXPECT_TRUE(
                session.context.toast()->startsWith(QStringLiteral("Prompt changes after Shell ▸ Restart Shell")));
        }
    }
}

// The test process plays the shell and a sleep plays its job. Zero and negative pids count as
// having no children.
TEST(ShellJobs, CountsTheChildrenOfAProcess)
{
    EXPECT_EQ(ShellJobs::count(0), 0);
    EXPECT_EQ(ShellJobs::count(-5), 0);
    // The test process may already have children, so the check is on the difference.
    const int before = ShellJobs::count(QCoreApplication::applicationPid());
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    // Stops here on failure, because processId() would be 0 and the count of 0 below would then
    // match by accident.
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_EQ(ShellJobs::count(QCoreApplication::applicationPid()), before + 1);
    EXPECT_EQ(ShellJobs::count(child.processId()), 0);
    child.kill();
    child.waitForFinished();
}

// A program is named when the foreground pid differs from the shell's. Equal pids mean the prompt
// is showing, unless the third argument says that the window was opened for that command itself.
TEST(ShellJobs, NamesTheForegroundProgramUnlessItIsTheShell)
{
    const qint64 shell = QCoreApplication::applicationPid();
    EXPECT_EQ(ShellJobs::foregroundProgram(shell, shell), std::nullopt) << "at the prompt";
    EXPECT_EQ(ShellJobs::foregroundProgram(shell, 0), std::nullopt);
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    EXPECT_EQ(ShellJobs::foregroundProgram(shell, child.processId()), std::optional<QString>("sleep"));
    EXPECT_EQ(ShellJobs::foregroundProgram(child.processId(), child.processId()), std::nullopt) << "a shell";
    EXPECT_EQ(ShellJobs::foregroundProgram(child.processId(), child.processId(), true), std::optional<QString>("sleep"))
        << "the window's own command";
    // Kept in a variable because processId() returns 0 once the process has ended.
    const qint64 gone = child.processId();
    child.kill();
    // Waiting also reaps the child, so the pid is really gone and not left as a zombie.
    child.waitForFinished();
    EXPECT_EQ(ShellJobs::foregroundProgram(shell, gone), std::nullopt) << "ended meanwhile";
}

// The toast does not depend on a restart action being installed. /srv lies outside the home
// folder, so the path is shown in full.
TEST_F(PromptReload, RestartWithoutAnActionStillTellsTheUser)
{
    FakeSession& session = registry.add(0, false);
    session.restartInstalled = false;
    session.context.setCwd(QStringLiteral("/srv"));
    ShellSetup::restartShellForPromptChange(true, session);
    EXPECT_EQ(session.context.toast(),
              std::optional<QString>(QStringLiteral("Prompt: Cyberpunk — shell restarted in /srv")));
    EXPECT_EQ(session.restarts, 0);
}

// The result is true once at least one shell was signalled, and only then is the toast shown.
// Unlike applyPromptChange, this call does not ask for a view: the sessions here have none and the
// ready ones are still signalled.
TEST_F(PromptReload, PromptReloadSignalsReadyShellsOnly)
{
    struct Case {
        const char* name;
        std::vector<std::pair<qint32, bool>> sessions; // pid, ready
        std::optional<QString> toast;
        // The return value; a toast is optional and does not affect it.
        bool expected;
        std::vector<qint32> signalled;
        std::optional<QString> shown;
    };
    const std::vector<Case> cases{
        {"no sessions", {}, QStringLiteral("t"), false, {}, std::nullopt},
        {"none ready", {{11, false}, {12, false}}, QStringLiteral("t"), false, {}, std::nullopt},
        {"ready without a shell", {{0, true}}, QStringLiteral("t"), false, {}, std::nullopt},
        {"ready ones, with a toast",
         {{11, true}, {12, false}, {13, true}},
         QStringLiteral("t"),
         true,
         {11, 13},
         QStringLiteral("t")},
        {"ready one, no toast", {{11, true}}, std::nullopt, true, {11}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.sessions.clear();
        signalsSent.clear();
        SessionContext fresh;
        registry.focusedContext = &fresh;
        for (const auto& [pid, ready] : c.sessions) {
            FakeSession& session = registry.add(pid, ready);
            session.view = false; // not looked at here
        }
        EXPECT_EQ(setup->signalPromptReloadIfReady(c.toast), c.expected);
        std::vector<qint32> pids;
        for (const auto& [pid, signal] : signalsSent) {
            EXPECT_EQ(signal, SIGUSR1);
            pids.push_back(pid);
        }
        EXPECT_EQ(pids, c.signalled);
        EXPECT_EQ(fresh.toast(), c.shown);
        registry.focusedContext = &active;
    }
}

// The session is ready and has a pid, so only the failed send can make the result false. Success
// is judged by delivery, not by the attempt.
TEST_F(PromptReload, AShellThatIsGoneCountsAsNotSignalled)
{
    registry.add(101, true);
    setup->probes.sendSignal = [](qint32, int) { return false; };
    EXPECT_FALSE(setup->signalPromptReloadIfReady(QStringLiteral("t")));
    EXPECT_EQ(active.toast(), std::nullopt);
}

// The state file is written whatever the choice is, while the signal and the toast depend on a
// native prompt. "auto" counts as native here because no framework is installed.
TEST_F(PromptReload, HazardChangesReachNativePromptsOnly)
{
    struct Case {
        const char* name;
        const char* choice;
        bool hazard;
        bool signalled;
        std::optional<QString> toast;
        QByteArray file;
    };
    const std::vector<Case> cases{
        {"native, on", "a", true, true, QStringLiteral("Hazard Mode: auto for root / production hosts"),
         "on\n*prod*,*prd*,*live*\n"},
        {"native, off", "auto", false, true, QStringLiteral("Hazard Mode: auto off"), "off\n*prod*,*prd*,*live*\n"},
        {"the user's prompt", "keep", true, false, std::nullopt, "on\n*prod*,*prd*,*live*\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.sessions.clear();
        signalsSent.clear();
        SessionContext fresh;
        registry.focusedContext = &fresh;
        registry.add(101, true);
        store(c.choice);
        // The setting is stored first, as hazardChanged is given only the catalog and reads the
        // switch from the defaults.
        defaults->set(QStringLiteral("hazardAuto"), c.hazard);
        setup->hazardChanged(catalog);
        EXPECT_EQ(!signalsSent.empty(), c.signalled);
        EXPECT_EQ(fresh.toast(), c.toast);
        EXPECT_EQ(stateFile("prompt-hazard"), c.file);
        registry.focusedContext = &active;
    }
}

TEST_F(PromptReload, ReloadsAreLogged)
{
    // Qt takes a plain function pointer as handler, so the lambda cannot capture. A static pointer
    // is the way for it to reach the local list.
    static QStringList* lines = nullptr;
    QStringList captured;
    lines = &captured;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (lines)
                lines->append(m);
        });
    registry.add(4242, true);
    registry.add(77, false);
    setup->applyPromptChange(catalog, QStringLiteral("a"), QStringLiteral("b"));
    setup->applyPromptChange(catalog, QStringLiteral("b"), QStringLiteral("keep"));
    // The old handler returns and the pointer is cleared before the list goes out of scope, so a
    // later message cannot be appended to a dead object.
    qInstallMessageHandler(previous);
    lines = nullptr;

    // Two sessions and two changes give four lines. From "a" to "b" pid 4242 is signalled and the
    // unready 77 restarts as native; from "b" to "keep" both restart with native=0.
    EXPECT_EQ(captured, (QStringList{
                            QStringLiteral("QuorTerm: SIGUSR1 → zsh 4242 (prompt reload)"),
                            QStringLiteral("QuorTerm: restarting shell for prompt change (native=1)"),
                            QStringLiteral("QuorTerm: restarting shell for prompt change (native=0)"),
                            QStringLiteral("QuorTerm: restarting shell for prompt change (native=0)"),
                        }));
}

// The real kill(2): a process that waits for SIGUSR1 gets it.
TEST_F(PromptReload, ReadyShellReceivesSIGUSR1)
{
    // An empty probe lets the real signal call through.
    setup->probes.sendSignal = {};
    QProcess shell;
    // The trap is set before "ready" is printed, because an untrapped SIGUSR1 ends a process. The
    // sleep is short because a shell runs its trap only after the current foreground command
    // returns.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("trap 'echo reloaded; exit 0' USR1; echo ready; "
                                                      "while :; do sleep 0.05; done")});
    ASSERT_TRUE(shell.waitForStarted());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return shell.readAllStandardOutput().contains("ready"); }));

    registry.add(static_cast<qint32>(shell.processId()), true);
    EXPECT_TRUE(setup->signalPromptReloadIfReady(std::nullopt));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return shell.state() == QProcess::NotRunning; }));
    // Death by signal would be reported as CrashExit, so a normal exit with code 0 shows that the
    // trap ran.
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_TRUE(shell.readAllStandardOutput().contains("reloaded"));
}
