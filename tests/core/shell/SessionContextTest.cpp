/*
 * Checks the state kept for one terminal session: its folder, shell process, exit code, remote
 * host, running command and short-lived toast message. Setters are checked through signal spies,
 * toasts through short real timers, and folder tracking against a real /bin/sh whose process id is
 * handed to the context. Folder refreshes and toast timers finish only while the event loop runs,
 * so the helpers spin it until the callback or the output arrives. Each test calls
 * EventLoop::app() before it creates a context.
 */
#include "core/shell/SessionContext.h"

#include "EventLoop.h"
#include "ShellPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Sets HOME for one scope; QDir::homePath() reads it on every call.
class HomeOverride {
public:
    // The member initialiser runs before the body, so the old value is read before HOME is
    // overwritten.
    explicit HomeOverride(const QString& home) : m_saved(qgetenv("HOME")) { qputenv("HOME", home.toLocal8Bit()); }
    ~HomeOverride() { qputenv("HOME", m_saved); }
    HomeOverride(const HomeOverride&) = delete;
    HomeOverride& operator=(const HomeOverride&) = delete;

private:
    QByteArray m_saved;
};

// A real shell that waits for commands on its stdin, started in `dir`.
class Shell {
public:
    explicit Shell(const QString& dir)
    {
        // Folder and channel mode have to be set before start(), because they apply to the process
        // being launched.
        m_process.setWorkingDirectory(dir);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/bin/sh"), {});
    }
    // Waiting after the kill keeps a running child from outliving its QProcess. After end() both
    // calls have nothing left to do.
    ~Shell()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    bool started() { return m_process.waitForStarted(10000); }
    // QProcess reports 0 when no process is running, so call started() first and read the id
    // before end().
    qint32 pid() const { return static_cast<qint32>(m_process.processId()); }

    // Runs a line and waits until it has printed `marker`.
    bool run(const QString& line, const QByteArray& marker)
    {
        m_process.write((line + u'\n').toUtf8());
        QByteArray seen;
        return EventLoop::waitUntil([&] {
            // Output is collected over several reads because the marker may arrive in pieces. A
            // shell reading from a pipe does not echo its input, so the marker inside the command
            // text cannot match too early.
            seen += m_process.readAll();
            return seen.contains(marker);
        });
    }

    void end()
    {
        m_process.kill();
        // Waiting lets Qt collect the exited child, so its process id no longer names a live or
        // zombie process.
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

// Runs refreshCwd to the end.
bool refresh(SessionContext& context)
{
    bool done = false;
    context.refreshCwd([&] { done = true; });
    // The refresh answers through its callback, so the event loop has to run until the flag is
    // set.
    return EventLoop::waitUntil([&] { return done; });
}

QString canonical(const QString& path)
{
    // Resolves symbolic links, since the temporary folder may be reached through one while the
    // shell's folder is reported resolved. The result is empty for a path that does not exist.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

TEST(SessionContext, StartsAtHomeWithNothingRunning)
{
    EventLoop::app();
    SessionContext context;
    EXPECT_EQ(context.cwd(), QDir::homePath());
    EXPECT_EQ(context.displayCwd(), "~");
    EXPECT_EQ(context.shellPID(), 0);
    EXPECT_EQ(context.shellExitCode(), std::nullopt);
    EXPECT_FALSE(context.cwdFromOSC());
    EXPECT_FALSE(context.terminalContext());
    EXPECT_EQ(context.sshHost(), std::nullopt);
    EXPECT_EQ(context.currentCommand(), "");
    EXPECT_EQ(context.toast(), std::nullopt);
    EXPECT_TRUE(context.tracker().records().isEmpty());
}

TEST(SessionContext, DisplayCwdShortensOnlyTheHomeFolder)
{
    struct Case {
        const char* name;
        QString home;
        QString cwd;
        QString shown;
    };
    // Home must match whole path components: /home/bobby starts with the text /home/bob but is
    // another folder. With / as home, shortening everything below it would turn /tmp into ~/tmp,
    // so only / itself becomes ~.
    const Case cases[] = {
        {"home itself", "/home/bob", "/home/bob", "~"},
        {"below home", "/home/bob", "/home/bob/src/quor", "~/src/quor"},
        {"outside home", "/home/bob", "/etc", "/etc"},
        {"a sibling that only starts with home's text", "/home/bob", "/home/bobby", "/home/bobby"},
        {"a sibling folder below it", "/home/bob", "/home/bob2/x", "/home/bob2/x"},
        {"home given with a trailing slash", "/home/bob/", "/home/bob/x", "~/x"},
        {"home is the root: only the root itself", "/", "/", "~"},
        {"home is the root: other folders unchanged", "/", "/tmp", "/tmp"},
    };
    EventLoop::app();
    SessionContext context;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one row, so HOME is back to its old value before the next. The context was
        // created earlier, which means displayCwd() has to look up home when called.
        const HomeOverride home(c.home);
        context.setCwd(c.cwd);
        EXPECT_EQ(context.displayCwd(), c.shown);
    }
}

TEST(SessionContext, ObservableFieldsNotifyOnEveryChangeOnly)
{
    EventLoop::app();
    SessionContext context;
    // The spies are connected before the first setter, so they see every change made below.
    QSignalSpy any(&context, &SessionContext::changed);
    QSignalSpy cwd(&context, &SessionContext::cwdChanged);
    QSignalSpy exit(&context, &SessionContext::shellExitCodeChanged);
    QSignalSpy ssh(&context, &SessionContext::sshHostChanged);
    QSignalSpy command(&context, &SessionContext::currentCommandChanged);

    context.setCwd(QStringLiteral("/tmp"));
    context.setCwd(QStringLiteral("/tmp"));
    context.setShellExitCode(2);
    context.setShellExitCode(2);
    context.setShellExitCode(std::nullopt);
    context.setSshHost(QStringLiteral("web1"));
    context.setSshHost(QStringLiteral("web1"));
    context.setCurrentCommand(QStringLiteral("make"));
    context.setCurrentCommand(QString());
    // Not observable: no signal.
    context.setShellPID(4242);
    context.setCwdFromOSC(true);

    EXPECT_EQ(cwd.count(), 1);
    EXPECT_EQ(exit.count(), 2);
    EXPECT_EQ(ssh.count(), 1);
    EXPECT_EQ(command.count(), 2);
    // The general signal accompanies each specific one: 1 + 2 + 1 + 2 = 6. Repeated values and the
    // two plain fields add nothing.
    EXPECT_EQ(any.count(), 6);
    EXPECT_EQ(context.shellPID(), 4242);
    EXPECT_TRUE(context.cwdFromOSC());
}

TEST(SessionContext, ANewerToastOutlivesTheOlderTimer)
{
    EventLoop::app();
    SessionContext context;
    QSignalSpy changes(&context, &SessionContext::toastChanged);
    context.showToast(QStringLiteral("first"), 0.1);
    context.showToast(QStringLiteral("second"), 60);
    EXPECT_EQ(changes.count(), 2);
    EventLoop::spin(500); // well past the first timer
    // The 0.1 s timer of the first toast has run out by now and must leave the newer text alone.
    EXPECT_EQ(context.toast(), QStringLiteral("second"));
}

TEST(SessionContext, TheSameToastShownTwiceGoesWithTheFirstTimer)
{
    EventLoop::app();
    SessionContext context;
    QSignalSpy changes(&context, &SessionContext::toastChanged);
    context.showToast(QStringLiteral("saved"), 0.1);
    // Asking for 60 s does not extend a toast that already shows the same text; it still goes
    // after about 0.1 s.
    context.showToast(QStringLiteral("saved"), 60);
    EXPECT_EQ(changes.count(), 1) << "the same text again is no change";
    EXPECT_TRUE(EventLoop::waitUntil([&] { return !context.toast(); }));
    EXPECT_EQ(changes.count(), 2);
}

TEST(SessionContext, ToastDurationsOutOfRangeAreSafe)
{
    EventLoop::app();
    SessionContext context;
    // Negative, NaN and zero durations still show the toast at once; it disappears only when the
    // event loop runs.
    for (double seconds : {-1.0, std::nan(""), 0.0}) {
        context.showToast(QStringLiteral("brief"), seconds);
        EXPECT_EQ(context.toast(), QStringLiteral("brief"));
        EXPECT_TRUE(EventLoop::waitUntil([&] { return !context.toast(); }));
    }
    // This many seconds is far beyond what an integer of milliseconds can hold, so the duration
    // has to be limited before it reaches a timer, and the toast must stay.
    context.showToast(QStringLiteral("lasting"), 1e300);
    EventLoop::spin(100);
    EXPECT_EQ(context.toast(), QStringLiteral("lasting"));
}

TEST(SessionContext, ADismissedToastShownAgainKeepsItsFullTime)
{
    EventLoop::app();
    SessionContext context;
    QSignalSpy changes(&context, &SessionContext::toastChanged);
    context.showToast(QStringLiteral("saved"), 0.2);
    // Clearing must also cancel the effect of the 0.2 s timer. Without that, the timer would take
    // down the same text when it is shown again below.
    context.clearToast();
    EXPECT_FALSE(context.toast());
    EXPECT_EQ(changes.count(), 2);
    context.clearToast();
    EXPECT_EQ(changes.count(), 2) << "nothing to take down";
    context.showToast(QStringLiteral("saved"), 60);
    EventLoop::spin(500); // past the dismissed toast's timer
    EXPECT_EQ(context.toast(), QStringLiteral("saved"));
}

TEST(SessionContext, AToastTimerOutlivingItsContextDoesNothing)
{
    EventLoop::app();
    // Held by pointer so that the context can be destroyed while its timer is still pending.
    auto context = std::make_unique<SessionContext>();
    context->showToast(QStringLiteral("bye"), 0.05);
    context.reset();
    EventLoop::spin(300); // the timer would fire here; it must not touch the freed context
    SUCCEED();
}

TEST(SessionContext, RefreshWithoutAShellStartsNothing)
{
    EventLoop::app();
    SessionContext context;
    context.setCwd(QStringLiteral("/var"));
    QSignalSpy changes(&context, &SessionContext::cwdChanged);
    // The callback has to run even though there is no shell to ask, or callers waiting for it
    // would hang.
    ASSERT_TRUE(refresh(context));
    EXPECT_EQ(context.cwd(), "/var");
    EXPECT_EQ(changes.count(), 0);
}

TEST(SessionContext, CwdFollowsARealShell)
{
    EventLoop::app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub dir")));
    Shell shell(dir.path());
    ASSERT_TRUE(shell.started());

    SessionContext context;
    context.setShellPID(shell.pid());
    QSignalSpy changes(&context, &SessionContext::cwdChanged);
    ASSERT_TRUE(refresh(context));
    EXPECT_EQ(context.cwd(), canonical(dir.path()));
    // The step from the home folder, where a context starts, to the shell's folder is the single
    // change.
    EXPECT_EQ(changes.count(), 1);

    // The echo runs only if cd succeeded, so once the marker is seen the shell is already in the
    // new folder and the refresh cannot ask too early.
    ASSERT_TRUE(shell.run(QStringLiteral("cd 'sub dir' && echo moved"), "moved"));
    ASSERT_TRUE(refresh(context));
    EXPECT_EQ(context.cwd(), canonical(dir.filePath(QStringLiteral("sub dir"))));
    EXPECT_EQ(changes.count(), 2);

    // The same folder again is no change.
    ASSERT_TRUE(refresh(context));
    EXPECT_EQ(changes.count(), 2);

    // A folder removed under the shell names no place; the last good one stays.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("sub dir")));
    ASSERT_TRUE(refresh(context));
    // The folder no longer exists and canonical() would return an empty string for it, so the
    // expected path is built from its parent.
    EXPECT_EQ(context.cwd(), canonical(dir.path()) + QStringLiteral("/sub dir"));
    EXPECT_EQ(changes.count(), 2);
}

TEST(SessionContext, RefreshForAGoneOrReplacedShellLeavesCwd)
{
    EventLoop::app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SessionContext context;
    context.setCwd(QStringLiteral("/var"));
    QSignalSpy changes(&context, &SessionContext::cwdChanged);

    {
        Shell gone(dir.path());
        ASSERT_TRUE(gone.started());
        // Read while the shell is alive, because QProcess forgets the id once the process has
        // finished.
        const qint32 pid = gone.pid();
        gone.end();
        context.setShellPID(pid);
        ASSERT_TRUE(refresh(context));
        EXPECT_EQ(context.cwd(), "/var");
    }

    // The answer for the old shell arrives after the pane has moved on to no shell at all.
    Shell old(dir.path());
    ASSERT_TRUE(old.started());
    context.setShellPID(old.pid());
    bool done = false;
    context.refreshCwd([&] { done = true; });
    // Changed before the event loop runs again, so the pending answer belongs to a process the
    // context no longer follows. It must be dropped, yet the callback still has to run.
    context.setShellPID(0);
    ASSERT_TRUE(EventLoop::waitUntil([&] { return done; }));
    EXPECT_EQ(context.cwd(), "/var");
    // Covers both halves of the test: neither the ended shell nor the late answer may touch the
    // folder, even for a moment.
    EXPECT_EQ(changes.count(), 0);
}
