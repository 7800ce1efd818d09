/*
 * Exercises Run with real child processes, many of them small /bin/sh scripts whose output shows
 * what happened. shell() blocks until the result is there, while shellAsync() waits on the event
 * loop with a limit of its own, for runs that might otherwise hang the test. Scripts whose
 * processes are checked afterwards print a pid on their first line; firstLineAsPid() reads it and
 * isDead() tells whether that process still runs. The process and descriptor checks read /proc, so
 * they rely on Linux.
 */
#include "core/base/Run.h"

#include "core/shell/EventLoop.h"
#include "core/shell/ShellPrinters.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString sh = QStringLiteral("/bin/sh");

// A script that takes longer than the time-out comes back with ok false, so a slow one needs a
// limit of its own.
Run::Result shell(const QString& script, double timeout = 20, const std::optional<QByteArray>& input = std::nullopt)
{
    return Run::captureBlocking(sh, {QStringLiteral("-c"), script}, input, timeout);
}

// The async form, waited for on the event loop, so a capture that never ends fails the test instead of
// hanging it.
std::optional<Run::Result> shellAsync(const QString& script, double timeout, int waitMs = 20000)
{
    // Dies when this function returns, so a result that comes after waitMs is dropped and not
    // written into a local variable that no longer exists.
    QObject context;
    std::optional<Run::Result> result;
    Run::capture(sh, {QStringLiteral("-c"), script}, timeout, &context, [&](const Run::Result& r) { result = r; });
    EventLoop::waitUntil([&] { return result.has_value(); }, waitMs);
    return result;
}

// A process that no longer runs: gone, or a zombie waiting for a parent that is not us.
bool isDead(pid_t pid)
{
    // Signal 0 sends nothing and only asks whether the pid exists. A refusal for lack of rights
    // means that it does, so ESRCH alone counts as dead.
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process may vanish between kill() and this open, and a missing stat entry then means
    // that it is gone.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state letter follows the command name, which stands in parentheses and may itself hold a
    // space or a ')'. Searching from the end copes with that: in "12 (a) b) Z 1" the letter is two
    // places after the last ')'.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

// toInt() gives 0 for anything that is not a number, so callers check for a value above 0 before
// they use the pid: kill(0, ...) would signal the test's own process group.
pid_t firstLineAsPid(const QString& out)
{
    return static_cast<pid_t>(out.section(u'\n', 0, 0).trimmed().toInt());
}

int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST(Run, CapturesOutputAndStatus)
{
    struct Case {
        const char* name;
        QString script;
        QString out;
        bool ok;
    };
    // ok needs exit status 0, so exit 1 and death by signal both give false, yet what was printed
    // before is kept. In the UTF-8 rows printf turns octal escapes into bytes: \377 is 0xFF, which
    // no UTF-8 text can hold, so one U+FFFD stands for it, while \303\251 is c3 a9, the two bytes
    // of U+00E9.
    const Case cases[] = {
        {"plain output, untrimmed", "echo hello", "hello\n", true},
        {"standard error only", "echo oops >&2", "oops\n", true},
        {"both streams in the order written", "echo a; echo b >&2; echo c", "a\nb\nc\n", true},
        {"exit 1 keeps its output", "echo partial; exit 1", "partial\n", false},
        {"no output at all", "true", "", true},
        {"death by signal", "echo last; kill -9 $$", "last\n", false},
        {"bad UTF-8 becomes U+FFFD", "printf 'a\\377b'", QStringLiteral("a\uFFFDb"), true},
        {"good UTF-8 passes", "printf 'caf\\303\\251'", QStringLiteral("caf\u00E9"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run::Result result = shell(c.script);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.ok, c.ok);
    }
}

TEST(Run, LaunchFailuresAreResultsWithAReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a program\n");
    file.close();

    struct Case {
        const char* name;
        QString path;
        QString reason;
    };
    // The reason takes the place of the output, led by the path unless that is empty. A folder
    // gives the same error as a plain file, since exec refuses both with EACCES. A bare name is
    // turned down here; which() is the call that searches PATH.
    const Case cases[] = {
        {"missing", "/nonexistent/quorterm-tool", "/nonexistent/quorterm-tool: No such file or directory"},
        {"a folder", dir.path(), dir.path() + ": Permission denied"},
        {"not executable", plain, plain + ": Permission denied"},
        {"relative", "sh", "sh: not an absolute path"},
        {"empty", "", "No program given to run"},
        {"NUL in an argument", "/bin/echo", "/bin/echo: an argument holds a NUL character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the echo row gets an argument. exec takes C strings, which end at the first NUL, so
        // the tool would see "a" instead of the whole text; the run is refused instead.
        const QStringList args =
            c.path == "/bin/echo" ? QStringList{QStringLiteral("a") + QChar(0) + "b"} : QStringList{};
        // A time-out of zero would fire at once for a child that started; a launch failure never gets that far.
        const Run::Result result = Run::captureBlocking(c.path, args, std::nullopt, 0);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.out, c.reason);
    }
}

TEST(Run, TimeOutTerminatesThenKills)
{
    struct Case {
        const char* name;
        QString script;
        bool ignoresTerm;
    };
    // The pid comes first so that the test can look for the process later, and "before" shows that
    // output from ahead of the time-out is kept. "after" would appear if the script outlived its
    // sleep. An ignored signal stays ignored across exec, so with the trap neither the shell nor
    // its sleep ends on SIGTERM.
    const Case cases[] = {
        {"a sleeper ends on SIGTERM", "echo $$; echo before; sleep 30; echo after", false},
        {"a sleeper that ignores SIGTERM is killed", "trap '' TERM; echo $$; echo before; sleep 30; echo after", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        const Run::Result result = shell(c.script, 0.3);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_FALSE(result.ok);
        // The first line is a pid that changes with every run, so only the text after it can be
        // compared.
        EXPECT_TRUE(result.out.endsWith(QStringLiteral("\nbefore\n"))) << result.out.toStdString();
        const pid_t pid = firstLineAsPid(result.out);
        ASSERT_GT(pid, 0);
        // Reaped by the runner: not even a zombie is left behind.
        errno = 0;
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
        // waitpid() gives -1 for other errors too; ECHILD is the one that says this process has no
        // such child left.
        EXPECT_EQ(errno, ECHILD);
        EXPECT_TRUE(isDead(pid));
        if (c.ignoresTerm) {
            EXPECT_GE(took.count(), 0.3 + Run::killGrace) << "SIGKILL must wait out the grace period";
        }
    }
}

TEST(Run, TimeOutReachesAGrandchildHoldingThePipe)
{
    struct Case {
        const char* name;
        QString script;
    };
    // The child itself is long gone when the time-out strikes; only its background job keeps stdout open.
    const Case cases[] = {
        {"grandchild ends on SIGTERM", "sleep 30 & echo $!; echo started"},
        {"grandchild ignores SIGTERM", "(trap '' TERM; exec sleep 30) & echo $!; echo started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The time-out of 0.3 s has to end the run even though the shell exits at once. The wait
        // has a limit of its own, so a runner that keeps reading the pipe fails here and does not
        // block.
        const std::optional<Run::Result> result = shellAsync(c.script, 0.3);
        ASSERT_TRUE(result) << "the capture never ended";
        EXPECT_FALSE(result->ok) << "a run cut off by its time-out is not a success";
        EXPECT_TRUE(result->out.endsWith(QStringLiteral("\nstarted\n"))) << result->out.toStdString();
        // $! is the pid of the background job. In the second case exec puts sleep in place of the
        // subshell under that same pid, with SIGTERM still ignored, so the sleep itself is what
        // gets checked.
        const pid_t grandchild = firstLineAsPid(result->out);
        ASSERT_GT(grandchild, 0);
        // The grandchild is not a child of this process, so waitpid() cannot report on it. Its end
        // is polled for, and a zombie waiting for its new parent counts as dead.
        EXPECT_TRUE(EventLoop::waitUntil([&] { return isDead(grandchild); }, 10000));
    }
}

TEST(Run, GivesUpOnAPipeHolderOutsideItsProcessGroup)
{
    const std::optional<QString> setsid = Run::which({QStringLiteral("setsid")});
    if (!setsid)
        GTEST_SKIP() << "setsid(1) is not installed";
    // The grandchild makes a session of its own, so no signal to the child's group reaches it.
    const std::optional<Run::Result> result =
        shellAsync(QStringLiteral("%1 sleep 30 & echo $!; echo started").arg(shellQuote(*setsid)), 0.3);
    ASSERT_TRUE(result) << "the capture waited for a holder it can never end";
    EXPECT_FALSE(result->ok);
    EXPECT_TRUE(result->out.endsWith(QStringLiteral("\nstarted\n"))) << result->out.toStdString();
    // A background job of a script is not the leader of a process group, so setsid need not fork
    // and turns into sleep under the pid that $! gave. Nothing else ends that sleep before its 30
    // seconds are over, hence the kill below.
    const pid_t escaped = firstLineAsPid(result->out);
    ASSERT_GT(escaped, 0);
    ::kill(escaped, SIGKILL);
}

TEST(Run, MegabytesOfOutputAndInputDoNotBlock)
{
    constexpr qsizetype size = 8 * 1024 * 1024;
    // 8 MiB is far more than a pipe can hold, so a runner that waited for the exit before it read
    // would leave the child stuck in its write.
    const Run::Result generated = shell(QStringLiteral("head -c %1 /dev/zero | tr '\\000' x").arg(size));
    EXPECT_TRUE(generated.ok);
    EXPECT_EQ(generated.out.size(), size);
    EXPECT_EQ(generated.out.count(u'x'), size);

    // cat writes back while it is still being fed: both pipes fill up unless they are served together.
    QByteArray input(size, 'y');
    // A break at every 4096th byte keeps the input from being one run of the same letter, so a
    // shifted piece can show.
    for (qsizetype i = 0; i < size; i += 4096)
        input[i] = '\n';
    const Run::Result echoed = Run::captureBlocking(QStringLiteral("/bin/cat"), {}, input, 60);
    EXPECT_TRUE(echoed.ok);
    EXPECT_EQ(echoed.out.size(), size);
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two values of 8 MiB each.
    EXPECT_TRUE(echoed.out.toUtf8() == input);
}

TEST(Run, AbsentEmptyAndGivenInputDiffer)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> input;
        QString out;
    };
    // cat reaches the end at once in the first two rows, so its output cannot tell them apart; the
    // -p test on standard input does. The third row also shows that the pipe is closed after the
    // last byte, since cat would otherwise wait until the time-out.
    const Case cases[] = {
        {"absent: the null device, end of file at once", std::nullopt, "other|"},
        {"empty: a pipe already closed", QByteArray(), "pipe|"},
        {"given: a pipe with the bytes", QByteArray("abc\ndef"), "pipe|abc\ndef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Run::Result result =
            shell(QStringLiteral("if [ -p /dev/stdin ]; then printf pipe; else printf other; fi; printf '|'; cat"), 20,
                  c.input);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.out, c.out);
    }
}

TEST(Run, InputTheChildNeverReadsIsDropped)
{
    // The child exits without reading; writing into its closed stdin must neither hang nor raise SIGPIPE.
    const QByteArray input(4 * 1024 * 1024, 'z');
    // The shell closes its standard input, the reading end of the pipe. 4 MiB does not fit into
    // the pipe, so the runner still has bytes to write when that end is gone. ok stays true:
    // unread input is no failure.
    const Run::Result result = shell(QStringLiteral("exec 0<&-; echo done"), 20, input);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.out, "done\n");
    // A SIGPIPE that was delivered would have ended the test already. One still pending would mean
    // that it was merely blocked during the write and could strike once unblocked.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(Run, LeavesNoDescriptorsBehindAndPassesNoneOn)
{
    // A descriptor opened without O_CLOEXEC by other code must not reach the tool.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    // dup2() leaves close-on-exec off on the copy, and a number as high as 100 stands out in the
    // child's listing.
    ASSERT_EQ(::dup2(stray, 100), 100);
    ::close(stray);
    shell(QStringLiteral("true")); // the runner's own lasting handles are made on first use
    // Taken after the warm-up run and with 100 open, so the later count is made under the same
    // conditions.
    const int before = openDescriptors();

    const Run::Result listing =
        Run::captureBlocking(QStringLiteral("/bin/ls"), {QStringLiteral("/proc/self/fd")}, QByteArray("x"), 20);
    ASSERT_TRUE(listing.ok) << listing.out.toStdString();
    QStringList fds = listing.out.split(u'\n', Qt::SkipEmptyParts);
    fds.removeAll(QStringLiteral("3")); // ls's own handle on the folder it lists
    // The three standard streams are all that may remain. An entry "100" would mean that the
    // runner lets descriptors of other code through to the tool.
    EXPECT_EQ(fds, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));

    // Takes a normal end, a time-out and a failed launch in turn, since a handle could be lost on
    // any of these paths.
    for (int i = 0; i < 5; ++i) {
        shell(QStringLiteral("echo x"));
        shell(QStringLiteral("sleep 30"), 0.05);
        Run::captureBlocking(QStringLiteral("/nonexistent"), {}, QByteArray("in"), 1);
    }
    EXPECT_EQ(openDescriptors(), before);
    ::close(100);
}

TEST(Run, AsyncResultsArriveOnTheCallingThreadWhileTheContextLives)
{
    EventLoop::app();
    QThread* const caller = QThread::currentThread();
    QObject context;
    std::optional<Run::Result> result;
    // Recorded inside the callback, so the test can compare it with the thread that asked for the
    // capture.
    QThread* deliveredOn = nullptr;
    Run::capture(sh, {QStringLiteral("-c"), QStringLiteral("echo async")}, 20, &context, [&](const Run::Result& r) {
        result = r;
        deliveredOn = QThread::currentThread();
    });
    EXPECT_FALSE(result) << "the result must not arrive before the caller returns to its loop";
    ASSERT_TRUE(EventLoop::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, (Run::Result{QStringLiteral("async\n"), true}));
    EXPECT_EQ(deliveredOn, caller);

    // A context that is gone by then gets nothing; a later capture's delivery shows the first has landed.
    auto doomed = std::make_unique<QObject>();
    bool lateCall = false;
    Run::capture(sh, {QStringLiteral("-c"), QStringLiteral("true")}, 20, doomed.get(),
                 [&](const Run::Result&) { lateCall = true; });
    // The context goes before this thread returns to its event loop, so the first capture cannot
    // have delivered yet and its result finds no receiver.
    doomed.reset();
    std::optional<Run::Result> after;
    Run::capture(sh, {QStringLiteral("-c"), QStringLiteral("sleep 0.2")}, 20, &context,
                 [&](const Run::Result& r) { after = r; });
    ASSERT_TRUE(EventLoop::waitUntil([&] { return after.has_value(); }));
    // The second script sleeps while the first only runs true, so the first should be over by now;
    // the extra turn of the loop gives a stray delivery a last chance to show.
    EventLoop::spin(100);
    EXPECT_FALSE(lateCall);
}

TEST(Run, WhichPicksTheFirstExecutableCandidate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Returns the absolute path, which the cases use as a candidate. The file's text does not
    // matter, as which() only looks for a program and does not run it.
    auto make = [&](const char* name, QFile::Permissions permissions) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(permissions);
        return path;
    };
    const auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QString first = make("first", exec);
    const QString second = make("second", exec);
    const QString plain = make("plain", QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString folder = dir.filePath(QStringLiteral("folder"));

    // The environment belongs to the whole process, so PATH is put back at the end. The checks in
    // between must stay EXPECT: an ASSERT that fails returns at once and would leave the changed
    // PATH to later tests.
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", (QStringLiteral("/nonexistent-dir:") + dir.path()).toLocal8Bit());
    struct Case {
        const char* name;
        QStringList candidates;
        std::optional<QString> found;
    };
    // The first folder in PATH does not exist, so finding "second" also shows that the search goes
    // on past it. "plain" lies in the second folder but lacks the execute permission, so it is
    // passed over by bare name just as by full path.
    const Case cases[] = {
        {"no candidates", {}, std::nullopt},
        {"two executables: the first", {first, second}, first},
        {"skips what is not executable", {plain, QStringLiteral("/nonexistent/x"), second}, second},
        {"a folder is no program", {folder}, std::nullopt},
        {"skips the empty candidate", {QString(), first}, first},
        {"a bare name is looked up in PATH", {QStringLiteral("second")}, second},
        {"a bare name not in PATH", {QStringLiteral("plain"), QStringLiteral("nonesuch")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run::which(c.candidates), c.found);
    }
    qputenv("PATH", savedPath);
}

TEST(Run, ShellQuoteMakesOneWord)
{
    struct Case {
        QString text;
        QString quoted;
    };
    // A quote inside the text is written by closing the quoted part, adding an escaped quote and
    // opening a new part, so "it's" becomes 'it', then \', then 's', with no gaps. Empty text
    // still gives a pair of quotes, or the word would vanish from the command line.
    const Case cases[] = {
        {"", "''"},
        {"it's", "'it'\\''s'"},
        {"a b", "'a b'"},
        {"''", "''\\'''\\'''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shellQuote(c.text), c.quoted) << c.text.toStdString();

    // The shell reads each quoted text back exactly, whatever it holds.
    const QString nasty[] = {"",          "it's",     "$HOME `id` $(id)",          "a\nb",
                             "\\ \" ' *", "--option", QStringLiteral("na\u00EFve")};
    for (const QString& text : nasty) {
        // printf %s adds no line break and leaves backslashes alone, so the output must equal the
        // text exactly. "--option" comes after the format and is thus printed, not taken as an
        // option.
        const Run::Result result = shell(QStringLiteral("printf %s ") + shellQuote(text));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.out, text);
    }
}
