#include "core/base/Run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Every capture holds a thread for its child's whole life, so the pool is wide; the global pool stays
// free for short jobs of the rest of the program.
QThreadPool& pool()
{
    static QThreadPool* const instance = [] {
        auto* p = new QThreadPool; // never destroyed: shutdown() drains it while the application still exists
        p->setMaxThreadCount(64);
        return p;
    }();
    return *instance;
}

// The process groups of running children, for shutdown(); and an eventfd that, once written, wakes every
// capture's poll so a child is not waited on after the program has decided to go.
std::mutex g_groupsMutex;
std::set<pid_t> g_groups;
std::atomic<bool> g_shutDown{false};

int wakeFd()
{
    static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

void registerShutdownOnce()
{
    static std::once_flag once;
    if (QCoreApplication::instance())
        std::call_once(once, [] { qAddPostRoutine(Run::shutdown); });
}

class GroupRegistration {
public:
    explicit GroupRegistration(pid_t group) : m_group(group)
    {
        std::lock_guard lock(g_groupsMutex);
        g_groups.insert(m_group);
    }
    ~GroupRegistration()
    {
        std::lock_guard lock(g_groupsMutex);
        g_groups.erase(m_group);
    }
    GroupRegistration(const GroupRegistration&) = delete;
    GroupRegistration& operator=(const GroupRegistration&) = delete;

private:
    pid_t m_group;
};

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the whole program. It is held
// blocked on this thread for the capture and a SIGPIPE that our own write caused is taken off again.
class SigpipeBlock {
public:
    SigpipeBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~SigpipeBlock()
    {
        if (m_raised && !m_wasPending) {
            const timespec zero{};
            while (sigtimedwait(&m_pipe, nullptr, &zero) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    void raised() { m_raised = true; }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
    bool m_raised = false;
};

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool open() const { return m_fd >= 0; }
    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

bool makePipe(Fd& readEnd, Fd& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

Run::Result failure(const QString& text)
{
    return {text, false};
}

QString systemError(const QString& path, int error)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

// Seconds to a clock duration that cannot overflow: NaN and negatives are 0, and a year stands for
// "practically never".
Clock::duration seconds(double value)
{
    constexpr double ceiling = 365.0 * 24 * 3600;
    if (!(value > 0))
        return Clock::duration::zero();
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::min(value, ceiling)));
}

int msUntil(Clock::time_point deadline)
{
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

// The exit of the direct child is noticed without reaping it: while it is an unreaped zombie its pid
// cannot be handed to another process, so signalling its group id stays safe until we reap at the end.
bool hasExited(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

int reap(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void signalGroup(pid_t group, int signal)
{
    ::kill(-group, signal);
}

class Spawn {
public:
    Spawn()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attr);
    }
    ~Spawn()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attr);
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;

    // stdin from `inputFd` (or /dev/null), stdout and stderr both into `outputFd`, nothing else open, and
    // signals as a fresh program expects them: default dispositions, nothing blocked. A session of its own
    // gives the child its own process group and no controlling terminal to stop on.
    int start(pid_t* pid, const QByteArray& path, char* const argv[], int inputFd, int outputFd)
    {
        if (inputFd >= 0)
            posix_spawn_file_actions_adddup2(&m_actions, inputFd, STDIN_FILENO);
        else
            posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, outputFd, STDERR_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // Descriptors that other code opened without O_CLOEXEC must not reach the tool either.
        posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1);
#endif
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&m_attr, &all);
        posix_spawnattr_setsigmask(&m_attr, &none);
        posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        return ::posix_spawn(pid, path.constData(), &m_actions, &m_attr, argv, environ);
    }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attr;
};

} // namespace

namespace Run {

Result captureBlocking(const QString& path, const QStringList& args, const std::optional<QByteArray>& input,
                       double timeout, double afterExit)
{
    if (path.isEmpty())
        return failure(QStringLiteral("No program given to run"));
    if (!QDir::isAbsolutePath(path))
        return failure(QStringLiteral("%1: not an absolute path").arg(path));
    if (path.contains(QChar(0)) ||
        std::any_of(args.begin(), args.end(), [](const QString& a) { return a.contains(QChar(0)); }))
        return failure(QStringLiteral("%1: an argument holds a NUL character").arg(path));
    if (g_shutDown.load())
        return failure(QStringLiteral("%1: not started, the program is quitting").arg(path));

    const QByteArray program = QFile::encodeName(path);
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(args.size()) + 1);
    storage.push_back(program);
    for (const QString& arg : args)
        storage.push_back(arg.toUtf8());
    std::vector<char*> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    SigpipeBlock sigpipe;
    Fd outRead, outWrite, inRead, inWrite;
    if (!makePipe(outRead, outWrite) || (input && !makePipe(inRead, inWrite)))
        return failure(systemError(path, errno));

    pid_t pid = -1;
    const int spawnError = Spawn().start(&pid, program, argv.data(), inRead.get(), outWrite.get());
    outWrite.close();
    inRead.close();
    if (spawnError != 0)
        return failure(systemError(path, spawnError));

    const GroupRegistration registration(pid); // the child leads its own session, so its group id is its pid
    const Clock::time_point termAt = Clock::now() + seconds(timeout);
    const Clock::time_point killAt = termAt + seconds(killGrace);
    const Clock::time_point abandonAt = killAt + seconds(abandonGrace);

    // pidfd lets the child's exit wake the same poll as the pipes; without it (old kernels) the exit is
    // checked at short intervals instead.
    Fd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    setNonBlocking(outRead.get());
    const char* pending = input ? input->constData() : nullptr;
    qsizetype left = input ? input->size() : 0;
    if (inWrite.open()) {
        if (left == 0)
            inWrite.close();
        else
            setNonBlocking(inWrite.get());
    }

    QByteArray output;
    char buffer[65536];
    auto drain = [&] {
        for (;;) {
            const ssize_t n = ::read(outRead.get(), buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno != EAGAIN)
                outRead.close(); // end of file, or an error that no retry would mend
            return;
        }
    };

    enum class Phase { running, terminated, killed };
    Phase phase = Phase::running;
    bool exited = false;
    bool timedOut = false;
    std::optional<Clock::time_point> readUntil; // set at the child's exit when afterExit is given
    while (outRead.open() || !exited) {
        if (exited && afterExit >= 0 && !readUntil)
            readUntil = Clock::now() + seconds(afterExit);
        if (readUntil && Clock::now() >= *readUntil)
            break; // the child is gone; whoever still holds the pipe is not waited for
        if (g_shutDown.load()) {
            timedOut = true;
            break; // shutdown() has killed the group already
        }
        const Clock::time_point now = Clock::now();
        if (phase == Phase::running && now >= termAt) {
            signalGroup(pid, SIGTERM);
            signalGroup(pid, SIGCONT); // a stopped member would not see the SIGTERM until it runs again
            phase = Phase::terminated;
            timedOut = true;
        }
        if (phase == Phase::terminated && Clock::now() >= killAt) {
            signalGroup(pid, SIGKILL);
            phase = Phase::killed;
        }
        // A holder of the pipe outside the child's group (a grandchild that made its own session) would
        // keep the read open for ever; after the kill and a short settling time it is given up on.
        if (phase == Phase::killed && Clock::now() >= abandonAt)
            break;

        int wait = msUntil(phase == Phase::running ? termAt : phase == Phase::terminated ? killAt : abandonAt);
        if (readUntil)
            wait = std::min(wait, msUntil(*readUntil));
        pollfd fds[4];
        nfds_t count = 0;
        int outIndex = -1, inIndex = -1, pidIndex = -1;
        if (outRead.open()) {
            outIndex = static_cast<int>(count);
            fds[count++] = {outRead.get(), POLLIN, 0};
        }
        if (inWrite.open()) {
            inIndex = static_cast<int>(count);
            fds[count++] = {inWrite.get(), POLLOUT, 0};
        }
        if (!exited && pidFd.open()) {
            pidIndex = static_cast<int>(count);
            fds[count++] = {pidFd.get(), POLLIN, 0};
        }
        if (!exited && !pidFd.open())
            wait = std::min(wait, 20);
        if (wakeFd() >= 0)
            fds[count++] = {wakeFd(), POLLIN, 0};

        const int ready = ::poll(fds, count, wait);
        if (ready < 0 && errno != EINTR)
            break; // cannot happen with valid descriptors; the child is still reaped below
        if (ready <= 0) {
            if (!exited && !pidFd.open())
                exited = hasExited(pid);
            continue;
        }
        if (outIndex >= 0 && fds[outIndex].revents)
            drain();
        if (inIndex >= 0 && fds[inIndex].revents) {
            if (fds[inIndex].revents & (POLLERR | POLLHUP)) {
                inWrite.close(); // the child closed its stdin; the rest of the input is not wanted
            } else {
                const ssize_t n =
                    ::write(inWrite.get(), pending, static_cast<size_t>(std::min<qsizetype>(left, 65536)));
                if (n > 0) {
                    pending += n;
                    left -= n;
                    if (left == 0)
                        inWrite.close();
                } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    if (errno == EPIPE)
                        sigpipe.raised();
                    inWrite.close();
                }
            }
        }
        if (!exited && (pidIndex < 0 ? !pidFd.open() : fds[pidIndex].revents != 0))
            exited = hasExited(pid);
    }

    if (outRead.open()) {
        drain();
        outRead.close();
    }
    inWrite.close();
    if (!exited)
        signalGroup(pid, SIGKILL); // only reached when given up on; the reap below must not wait for ever
    const int status = reap(pid);
    const bool ok = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return {QString::fromUtf8(output), ok};
}

void dispatch(QObject* context, std::function<std::function<void()>()> work)
{
    registerShutdownOnce();
    // The relay lives on the calling thread; the completion is queued to it there, and the context is
    // checked on that same thread, where it cannot vanish between the check and the call.
    auto* relay = new QObject;
    const bool bound = context != nullptr;
    QPointer<QObject> guard(context);
    pool().start([relay, bound, guard, work = std::move(work)] {
        std::function<void()> finish = work();
        QMetaObject::invokeMethod(
            relay,
            [relay, bound, guard, finish = std::move(finish)] {
                relay->deleteLater();
                if (!bound || guard)
                    finish();
            },
            Qt::QueuedConnection);
    });
}

void capture(const QString& path, const QStringList& args, const std::optional<QByteArray>& input, double timeout,
             QObject* context, Completion done)
{
    offMain<Result>(
        context, [=] { return captureBlocking(path, args, input, timeout); },
        [done = std::move(done)](Result result) {
            if (done)
                done(result);
        });
}

void capture(const QString& path, const QStringList& args, double timeout, QObject* context, Completion done)
{
    capture(path, args, std::nullopt, timeout, context, std::move(done));
}

void capture(const QString& path, const QStringList& args, double timeout, double afterExit, QObject* context,
             Completion done)
{
    offMain<Result>(
        context, [=] { return captureBlocking(path, args, std::nullopt, timeout, afterExit); },
        [done = std::move(done)](Result result) {
            if (done)
                done(result);
        });
}

std::optional<QString> which(const QStringList& candidates)
{
    const auto executable = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    const QStringList searchPath = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        if (candidate.contains(u'/')) {
            if (executable(candidate))
                return candidate;
            continue;
        }
        for (const QString& dir : searchPath) {
            const QString path = QDir(dir).filePath(candidate);
            if (executable(path))
                return path;
        }
    }
    return std::nullopt;
}

void shutdown()
{
    g_shutDown.store(true);
    {
        std::lock_guard lock(g_groupsMutex);
        for (pid_t group : g_groups)
            signalGroup(group, SIGKILL);
    }
    if (wakeFd() >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd(), &one, sizeof one);
    }
    pool().waitForDone();
}

} // namespace Run

QString shellQuote(const QString& text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}
