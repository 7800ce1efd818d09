#include "vt/pty/PtyChild.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vt {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// After the child has gone, output it wrote just before may still be on its way through the pty.
// We read on until the pty reports the other side closed; when a background job keeps it open, we stop
// after a short quiet spell or a bounded drain.
constexpr auto kDrainQuiet = milliseconds(100);
constexpr auto kDrainMax = milliseconds(500);
// How long close() waits for the kernel to finish a SIGKILLed child before giving it up.
constexpr int kKillWaitMs = 5000;
// Without a pidfd the reader looks for the child's exit this often.
constexpr int kExitPollMs = 200;

struct winsize makeWinsize(int columns, int rows, int pixelWidth, int pixelHeight)
{
    auto clamp = [](int v, int lo) { return static_cast<unsigned short>(std::clamp(v, lo, USHRT_MAX)); };
    struct winsize ws {};
    ws.ws_col = clamp(columns, 1);
    ws.ws_row = clamp(rows, 1);
    ws.ws_xpixel = clamp(pixelWidth, 0);
    ws.ws_ypixel = clamp(pixelHeight, 0);
    return ws;
}

// Whether the tty echoes what it reads; the master answers for its other side.
bool echoes(int master)
{
    struct termios tio {};
    return master >= 0 && ::tcgetattr(master, &tio) == 0 && (tio.c_lflag & ECHO);
}

// About what the tty echoes for `bytes`: a control character may come back as two ("^C", CR LF).
size_t echoSize(std::string_view bytes)
{
    size_t size = bytes.size();
    for (const unsigned char c : bytes)
        size += c < 0x20 || c == 0x7f ? 1 : 0;
    return size;
}

std::string errnoText(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

// Everything the child needs, prepared before the spawn: between spawn and exec only async-signal-safe
// calls are allowed, so nothing may allocate there.
struct ChildPlan {
    const char* exe = nullptr;
    std::vector<char*> argv;
    std::vector<char*> envp;
    const char* cwd = nullptr;
    const char* home = nullptr;
    std::string failPrefix;
    int slave = -1;
};

void writeAll(int fd, const char* s, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        s += w;
        n -= size_t(w);
    }
}

// Closes every descriptor from 3 up that the program did not mark close-on-exec (other threads may
// open descriptors without it at any moment).
void closeStrayFds()
{
    if (::close_range(3, ~0U, 0) == 0)
        return;
    int dir = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char buf[4096];
        for (;;) {
            long n = ::syscall(SYS_getdents64, dir, buf, sizeof buf);
            if (n <= 0)
                break;
            for (long off = 0; off < n;) {
                // struct linux_dirent64: u64 ino, s64 off, u16 reclen, u8 type, char name[]
                unsigned short reclen;
                std::memcpy(&reclen, buf + off + 16, sizeof reclen);
                const char* name = buf + off + 19;
                int fd = 0;
                bool digits = *name != '\0';
                for (const char* p = name; *p; ++p) {
                    if (*p < '0' || *p > '9') {
                        digits = false;
                        break;
                    }
                    fd = fd * 10 + (*p - '0');
                }
                if (digits && fd >= 3 && fd != dir)
                    ::close(fd);
                off += reclen;
            }
        }
        ::close(dir);
        return;
    }
    struct rlimit rl {};
    rlim_t max = (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) ? rl.rlim_cur : 65536;
    for (rlim_t fd = 3; fd < std::min<rlim_t>(max, 1 << 20); ++fd)
        ::close(int(fd));
}

[[noreturn]] void execChild(const ChildPlan& plan)
{
    ::setsid();
    ::ioctl(plan.slave, TIOCSCTTY, 0);
    ::dup2(plan.slave, 0);
    ::dup2(plan.slave, 1);
    ::dup2(plan.slave, 2);
    closeStrayFds();

    // A shell must start with default signal handling, whatever the program installed or blocked.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &dfl, nullptr); // SIGKILL, SIGSTOP and libc's own signals refuse; that is fine
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    if (::chdir(plan.cwd) != 0 && (plan.home == nullptr || ::chdir(plan.home) != 0))
        (void)::chdir("/");

    ::execve(plan.exe, plan.argv.data(), plan.envp.data());

    int err = errno;
    writeAll(2, plan.failPrefix.data(), plan.failPrefix.size());
    const char* desc = ::strerrordesc_np(err);
    if (desc)
        writeAll(2, desc, std::strlen(desc));
    writeAll(2, "\r\n", 2);
    ::_exit(127);
}

// AddressSanitizer and ThreadSanitizer keep shadow memory and per-thread state that a child running in
// our memory, on a stack they never saw, would corrupt (ASan's no-return hook writes outside that
// stack); such builds copy the program instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORTERM_SPAWN_BY_FORK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUORTERM_SPAWN_BY_FORK 1
#endif
#endif

pid_t forkChild(const ChildPlan& plan)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        execChild(plan);
    return pid;
}

#ifndef QUORTERM_SPAWN_BY_FORK
int childMain(void* plan)
{
    execChild(*static_cast<const ChildPlan*>(plan));
}
#endif

// The child shares our memory and runs on a stack of its own until it execs, while this thread waits
// (as posix_spawn does): a fork would copy the page tables of the whole program and make every page it
// writes afterwards fault once, which in a large program held the first shell up by tens of ms.
pid_t spawnChild(const ChildPlan& plan)
{
#ifdef QUORTERM_SPAWN_BY_FORK
    return forkChild(plan);
#else
    constexpr size_t kStackBytes = 256 * 1024;
    void* stack = ::mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return forkChild(plan);
    const pid_t pid = ::clone(childMain, static_cast<char*>(stack) + kStackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD,
                              const_cast<ChildPlan*>(&plan));
    const int err = errno;
    ::munmap(stack, kStackBytes);
    errno = err;
    return pid;
#endif
}

} // namespace

PtyChild::PtyChild() = default;

PtyChild::~PtyChild()
{
    m_muted = true;
    close();
}

bool PtyChild::start(const std::string& exe, const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const std::string& argv0, const std::string& cwd, int columns, int rows)
{
    m_error.clear();
    auto fail = [this](std::string text) {
        m_error = std::move(text);
        return false;
    };
    if (std::this_thread::get_id() == m_readerId.load())
        return fail("start() cannot be called from the child's own callbacks");
    {
        std::lock_guard lock(m_mutex);
        if (m_child != 0)
            return fail("a child process is still running");
    }
    close(); // the previous child's reader thread and pty, if any
    if (exe.empty())
        return fail("no executable given");

    // argv, envp and paths live in these strings until start() returns; the child execs before that.
    std::vector<std::string> argvStore;
    argvStore.reserve(args.size() + 1);
    argvStore.push_back(argv0.empty() ? exe : argv0);
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<std::string> envStore = env;
    ChildPlan plan;
    plan.exe = exe.c_str();
    for (auto& a : argvStore)
        plan.argv.push_back(a.data());
    plan.argv.push_back(nullptr);
    for (auto& e : envStore)
        plan.envp.push_back(e.data());
    plan.envp.push_back(nullptr);
    plan.cwd = cwd.empty() ? "/" : cwd.c_str();
    for (const auto& e : envStore)
        if (e.rfind("HOME=", 0) == 0)
            plan.home = e.c_str() + 5; // the last HOME wins, as getenv in the child would see it
    plan.failPrefix = "quorterm: cannot run " + exe + ": ";

    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return fail(errnoText("posix_openpt", errno));
    char slaveName[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, slaveName, sizeof slaveName) != 0) {
        int err = errno;
        ::close(master);
        return fail(errnoText("pty setup", err));
    }
    int slave = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        int err = errno;
        ::close(master);
        return fail(errnoText(slaveName, err));
    }
    struct termios tio {};
    if (::tcgetattr(slave, &tio) == 0) {
        tio.c_iflag |= IUTF8; // the shell's line editing erases whole UTF-8 characters
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    struct winsize ws = makeWinsize(columns, rows, 0, 0);
    ::ioctl(master, TIOCSWINSZ, &ws);

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        int err = errno;
        ::close(slave);
        ::close(master);
        return fail(errnoText("pipe", err));
    }
    plan.slave = slave;

    // Blocked across the spawn so that no handler of the program runs in the child (on our memory) before
    // the reset.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = spawnChild(plan);
    int forkErr = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(slave);
    if (pid < 0) {
        ::close(master);
        ::close(wake[0]);
        ::close(wake[1]);
        return fail(errnoText("fork", forkErr));
    }

    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_pidfd = openPidfd(pid);
    m_stop = false;
    {
        std::lock_guard lock(m_mutex);
        m_child = pid;
        m_exitCode.reset();
        m_exitKnown = false;
        m_exitDelivered = false;
        m_inputClosed = false;
        clearInputLocked();
        m_echo = echoes(master);
    }
    m_pid = pid;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        killAndReapInline();
        closeFds();
        return fail(std::string("reader thread: ") + e.what());
    }
    // Without it, the end of a program that asked is seen only as its answers are written or read.
    m_watch.start([this](pid_t group) { askerLeaderExited(group); });
    return true;
}

void PtyChild::run()
{
    m_readerId = std::this_thread::get_id();
    ::pthread_setname_np(::pthread_self(), "quorterm-pty");
    std::vector<char> buf(kChunk);
    bool masterOpen = true;
    bool exited = false;
    bool usePidfd = m_pidfd >= 0;
    Clock::time_point exitAt, lastData;
    const int master = m_master;

    while (!m_stop) {
        pollfd fds[3];
        int n = 0;
        fds[n++] = {m_wakeRead, POLLIN, 0};
        int mi = -1, pi = -1;
        int echoWait = -1; // ms until input held back for its echo goes on regardless
        if (masterOpen) {
            short events = POLLIN;
            {
                std::lock_guard lock(m_mutex);
                if (inputWaitingLocked()) {
                    if (!echoHeldLocked())
                        events |= POLLOUT;
                    else
                        echoWait = std::max<int>(
                            1, kEchoQuietMs -
                                   int(std::chrono::duration_cast<milliseconds>(Clock::now() - m_echoHeard).count()));
                }
            }
            mi = n;
            fds[n++] = {master, events, 0};
        }
        if (!exited && usePidfd) {
            pi = n;
            fds[n++] = {m_pidfd, POLLIN, 0};
        }
        int timeout = -1;
        if (exited) {
            auto now = Clock::now();
            auto until = std::min(lastData + kDrainQuiet, exitAt + kDrainMax);
            if (!masterOpen || now >= until)
                break;
            timeout = int(std::chrono::ceil<milliseconds>(until - now).count());
        } else if (!usePidfd) {
            timeout = kExitPollMs;
        }
        if (echoWait >= 0)
            timeout = timeout < 0 ? echoWait : std::min(timeout, echoWait);

        int ready = ::poll(fds, nfds_t(n), timeout);
        if (ready < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ENOMEM)
                continue;
            break;
        }
        if (fds[0].revents & POLLIN) {
            char sink[256];
            while (::read(m_wakeRead, sink, sizeof sink) > 0) {
            }
        }
        if (m_stop)
            break;
        if (mi >= 0 && (fds[mi].revents & POLLOUT)) {
            std::lock_guard lock(m_mutex);
            flushInputLocked();
        }
        if (mi >= 0 && (fds[mi].revents & (POLLIN | POLLHUP | POLLERR))) {
            // Each read is parsed before the next: meanwhile the kernel moves the child's next bytes into
            // the tty. Up to a chunk per round, so that typed input and close() are not kept waiting.
            size_t have = 0;
            bool closed = false;
            while (have < buf.size() && !m_stop) {
                const ssize_t got = ::read(master, buf.data(), buf.size());
                if (got > 0) {
                    have += size_t(got);
                    lastData = Clock::now();
                    // The group in front once the bytes are in: they were written by it or by one that
                    // was in front before.
                    const pid_t group = std::max<pid_t>(0, ::tcgetpgrp(master));
                    const bool echo = echoes(master);
                    {
                        // While replies wait here, whoever sees first that their program has left
                        // (this thread, the asker thread, or the next reply) drops them.
                        std::lock_guard lock(m_mutex);
                        m_echo = echo;
                        echoReadLocked(size_t(got));
                        if (m_replyBytes > 0) {
                            frontLocked(group);
                            noticeAskerEndLocked();
                        }
                    }
                    deliver(buf.data(), size_t(got), group);
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                closed = got == 0 || errno != EAGAIN; // EIO: every descriptor of the child side is closed
                break;
            }
            if (closed) {
                masterOpen = false;
                std::lock_guard lock(m_mutex);
                m_inputClosed = true;
                clearInputLocked();
            }
        }
        if (!exited) {
            bool look = !usePidfd || (pi >= 0 && fds[pi].revents != 0);
            if (look) {
                if (reapIfExited()) {
                    exited = true;
                    exitAt = lastData = Clock::now();
                } else if (usePidfd) {
                    usePidfd = false; // a pidfd that fires without an exit: watch by polling instead
                }
            }
        }
    }

    std::optional<int> code;
    bool deliverExit = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_exitKnown && !m_exitDelivered) {
            m_exitDelivered = true;
            deliverExit = true;
            code = m_exitCode;
        }
    }
    if (deliverExit && !m_muted && onExit)
        onExit(code);
}

void PtyChild::deliver(const char* data, size_t size, pid_t group)
{
    if (!m_muted && onOutput)
        onOutput(data, size, group);
}

bool PtyChild::write(std::string_view bytes)
{
    return queueInput(bytes, nullptr);
}

bool PtyChild::writeOwned(std::string&& bytes)
{
    return queueInput(bytes, &bytes);
}

// `owned`, when given, holds `bytes` and may be taken over.
bool PtyChild::queueInput(std::string_view bytes, std::string* owned)
{
    std::lock_guard lock(m_mutex);
    if (!acceptingLocked())
        return false;
    const bool idle = !inputWaitingLocked();
    // Typed input goes ahead of waiting replies; only a reply already half in the pty goes first,
    // so that no sequence is split by a key.
    if (m_input.size() == m_inputOffset && m_replyOffset == 0) {
        m_input.clear();
        m_inputOffset = 0;
        const size_t before = bytes.size();
        if (!writeSomeLocked(bytes))
            return false;
        if (bytes.size() != before)
            m_replyTail = 0;
        if (owned && !bytes.empty()) {
            m_inputOffset = owned->size() - bytes.size();
            m_input = std::move(*owned);
            bytes = {};
        }
    }
    m_input.append(bytes);
    if (idle && inputWaitingLocked())
        wake(); // the reader thread starts watching for room in the pty
    return true;
}

bool PtyChild::writeReply(std::string_view bytes, pid_t askedBy)
{
    std::lock_guard lock(m_mutex);
    if (!acceptingLocked())
        return false;
    if (bytes.empty())
        return true;
    const pid_t front = std::max<pid_t>(0, ::tcgetpgrp(m_master));
    frontLocked(front);
    noticeAskerEndLocked();
    if (m_gate.judge(askedBy, front, bytes.size(), m_replyBytes) != ReplyGate::Verdict::Write)
        return false;
    const bool idle = !inputWaitingLocked();
    size_t written = 0;
    if (idle) {
        std::string_view rest = bytes;
        if (!writeSomeLocked(rest))
            return false;
        written = bytes.size() - rest.size();
        m_replyTail += written;
        if (rest.empty())
            return true;
    }
    m_replies.emplace_back(bytes);
    m_replyOffset = m_replies.size() == 1 ? written : m_replyOffset;
    m_replyBytes += bytes.size() - written;
    if (idle)
        wake();
    return true;
}

bool PtyChild::acceptingLocked() const
{
    return m_master >= 0 && m_child != 0 && !m_inputClosed;
}

bool PtyChild::inputWaitingLocked() const
{
    return m_inputOffset < m_input.size() || m_replyBytes > 0;
}

bool PtyChild::writeSomeLocked(std::string_view& bytes)
{
    const int master = m_master;
    // Input that waits goes out as the child's output is read, which keeps the flag fresh; a first
    // write looks (the program may have switched echo since it last wrote).
    if (!inputWaitingLocked())
        m_echo = echoes(master);
    const bool echo = m_echo;
    if (!echo)
        m_echoAhead = 0;
    while (!bytes.empty()) {
        size_t size = bytes.size();
        if (echo) {
            if (m_echoAhead >= kEchoWindow)
                return true; // the rest when its echo has room
            size = std::min(size, kEchoWindow - m_echoAhead);
        }
        ssize_t w = ::write(master, bytes.data(), size);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
                return true;
            m_inputClosed = true;
            clearInputLocked();
            return false;
        }
        if (echo) {
            if (m_echoAhead == 0)
                m_echoHeard = Clock::now();
            m_echoAhead += echoSize(bytes.substr(0, size_t(w)));
        }
        bytes.remove_prefix(size_t(w));
    }
    return true;
}

bool PtyChild::echoHeldLocked()
{
    if (m_echoAhead < kEchoWindow)
        return false;
    // The tty no longer echoes, or has gone quiet (it may have stopped echoing without a word): what it
    // was to echo it has, or it will not.
    if (!m_echo || Clock::now() - m_echoHeard >= milliseconds(kEchoQuietMs)) {
        m_echo = echoes(m_master);
        m_echoAhead = 0;
        return false;
    }
    return true;
}

void PtyChild::echoReadLocked(size_t bytes)
{
    if (m_echoAhead == 0)
        return;
    m_echoAhead -= std::min(m_echoAhead, bytes);
    m_echoHeard = Clock::now();
}

bool PtyChild::flushReplyLocked()
{
    std::string_view rest = std::string_view(m_replies.front()).substr(m_replyOffset);
    const size_t before = rest.size();
    if (!writeSomeLocked(rest))
        return false;
    m_replyBytes -= before - rest.size();
    m_replyTail += before - rest.size();
    if (!rest.empty()) {
        m_replyOffset = m_replies.front().size() - rest.size();
        return false;
    }
    m_replies.pop_front();
    m_replyOffset = 0;
    return true;
}

void PtyChild::flushInputLocked()
{
    if (m_replyOffset > 0 && !flushReplyLocked())
        return;
    if (m_inputOffset < m_input.size()) {
        std::string_view rest = std::string_view(m_input).substr(m_inputOffset);
        if (!writeSomeLocked(rest))
            return;
        if (m_input.size() - rest.size() != m_inputOffset)
            m_replyTail = 0;
        m_inputOffset = m_input.size() - rest.size();
        if (!rest.empty()) {
            if (m_inputOffset > (1u << 20) && m_inputOffset > m_input.size() / 2) {
                m_input.erase(0, m_inputOffset);
                m_inputOffset = 0;
            }
            return;
        }
        m_input.clear();
        m_inputOffset = 0;
    }
    while (!m_replies.empty() && flushReplyLocked()) {
    }
}

void PtyChild::clearInputLocked()
{
    m_input.clear();
    m_inputOffset = 0;
    m_replies.clear();
    m_replyOffset = 0;
    m_replyBytes = 0;
    m_replyTail = 0;
    m_echoAhead = 0;
    m_gate.reset();
    m_watch.watch(0);
}

void PtyChild::frontLocked(pid_t group)
{
    if (m_gate.front(group) == ReplyGate::Waiting::Keep)
        return;
    dropRepliesLocked();
    m_watch.watch(group);
}

void PtyChild::noticeAskerEndLocked()
{
    // The look at the rest of the group runs under the lock here, unlike askerLeaderExited(): the gate's
    // verdict on the answer at hand must follow from it. It reads /proc only once the leader has ended
    // while answers wait, a few small files.
    const pid_t asker = m_gate.asker();
    if (asker <= 0 || !m_watch.leaderEnded())
        return;
    if (m_gate.leaderEnded(asker, m_watch.othersRun(asker)) == ReplyGate::Waiting::Drop)
        dropRepliesLocked();
}

void PtyChild::dropRepliesLocked()
{
    // What the pty holds already stays: the count it gives leaves out what the kernel has not moved
    // to the child's side yet, so answers there cannot be told from keys typed ahead of them. The
    // shell's line editor drops answers by their shape.
    // A reply that the pty took only part of is finished, still ahead of typed input: whole, the shell
    // tells it from typing; broken, it would swallow the next key typed.
    if (m_replyOffset > 0) {
        m_replies.resize(1);
        m_replyBytes = m_replies.front().size() - m_replyOffset;
        return;
    }
    m_replies.clear();
    m_replyBytes = 0;
}

void PtyChild::askerLeaderExited(pid_t group)
{
    // The rest of a pipeline may still ask and read; looked at before the lock, which a reply may wait for.
    const bool othersRun = m_watch.othersRun(group);
    std::lock_guard lock(m_mutex);
    if (m_gate.leaderEnded(group, othersRun) == ReplyGate::Waiting::Drop)
        dropRepliesLocked();
}

size_t PtyChild::pendingInput() const
{
    std::lock_guard lock(m_mutex);
    return m_input.size() - m_inputOffset + m_replyBytes;
}

size_t PtyChild::pendingReplies() const
{
    std::lock_guard lock(m_mutex);
    return m_replyBytes;
}

bool PtyChild::resize(int columns, int rows, int pixelWidth, int pixelHeight)
{
    std::lock_guard lock(m_mutex); // keeps close() from closing the descriptor under us
    const int master = m_master;
    if (master < 0)
        return false;
    struct winsize ws = makeWinsize(columns, rows, pixelWidth, pixelHeight);
    return ::ioctl(master, TIOCSWINSZ, &ws) == 0;
}

bool PtyChild::reapLocked()
{
    if (m_child == 0)
        return true;
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(m_child, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    if (r == m_child && WIFEXITED(status))
        m_exitCode = WEXITSTATUS(status);
    else if (r == m_child && WIFSIGNALED(status))
        m_exitCode = 128 + WTERMSIG(status);
    else
        m_exitCode.reset(); // ECHILD: reaped elsewhere (SIGCHLD ignored), the status is lost
    m_child = 0;
    m_pid = 0;
    m_exitKnown = true;
    m_reaped.notify_all();
    return true;
}

bool PtyChild::reapIfExited()
{
    std::lock_guard lock(m_mutex);
    return reapLocked();
}

bool PtyChild::waitReaped(int ms)
{
    const auto deadline = Clock::now() + milliseconds(ms);
    for (;;) {
        if (reapIfExited())
            return true;
        auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        int slice = int(std::min<long long>(left, 50));
        if (m_pidfd >= 0) {
            pollfd p{m_pidfd, POLLIN, 0};
            ::poll(&p, 1, slice);
        } else {
            std::unique_lock lock(m_mutex);
            m_reaped.wait_for(lock, milliseconds(std::min(slice, 10)));
        }
    }
}

void PtyChild::signalChildLocked(int sig)
{
    // m_child is unreaped here, so neither its pid nor its process group can have been reused.
    if (m_child == 0)
        return;
    ::kill(-m_child, sig);
    if (::getpgid(m_child) != m_child)
        ::kill(m_child, sig); // it left its own group; reach it directly
}

void PtyChild::killAndReapInline()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_child == 0)
            return;
        signalChildLocked(SIGHUP);
    }
    if (waitReaped(kGraceMs))
        return;
    {
        std::lock_guard lock(m_mutex);
        signalChildLocked(SIGKILL);
    }
    if (waitReaped(kKillWaitMs))
        return;
    // Stuck in the kernel even after SIGKILL: give it up rather than hang the program.
    std::lock_guard lock(m_mutex);
    m_child = 0;
    m_pid = 0;
}

void PtyChild::close()
{
    if (std::this_thread::get_id() == m_readerId.load()) {
        // Called from a callback: the reader thread cannot join itself. It ends the child here and
        // leaves the loop when the callback returns; the next close() from elsewhere joins it.
        killAndReapInline();
        m_stop = true;
        m_watch.stop();
        return;
    }
    killAndReapInline();
    m_stop = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    m_watch.stop();
    m_readerId = std::thread::id();
    closeFds();
}

void PtyChild::wake()
{
    if (m_wakeWrite >= 0) {
        char b = 1;
        (void)!::write(m_wakeWrite, &b, 1);
    }
}

void PtyChild::closeFds()
{
    std::lock_guard lock(m_mutex);
    for (int* fd : {&m_wakeRead, &m_wakeWrite, &m_pidfd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    int master = m_master.exchange(-1);
    if (master >= 0)
        ::close(master);
    clearInputLocked();
}

std::vector<std::string> PtyChild::defaultEnvironment(std::string_view termName, bool trueColor)
{
    return defaultEnvironment(termName, trueColor, [](const char* name) { return std::getenv(name); });
}

bool PtyChild::localeInstalled(const char* locale)
{
    locale_t probe = ::newlocale(LC_CTYPE_MASK, locale, locale_t(nullptr));
    if (probe == locale_t(nullptr))
        return false;
    ::freelocale(probe);
    return true;
}

std::vector<std::string> PtyChild::defaultEnvironment(std::string_view termName, bool trueColor,
                                                      const EnvLookup& lookup, const LocaleProbe& hasLocale)
{
    std::vector<std::string> env;
    env.push_back("TERM=" + std::string(termName));
    if (trueColor)
        env.emplace_back("COLORTERM=truecolor");
    const bool haveUs = hasLocale ? hasLocale("en_US.UTF-8") : localeInstalled("en_US.UTF-8");
    env.emplace_back(haveUs ? "LANG=en_US.UTF-8" : "LANG=C.UTF-8");
    // Passed on when the program has them. The last four belong to the desktop session: without them
    // clipboard tools, notifications and the ssh agent do not work from the shell.
    static constexpr const char* kInherited[] = {
        "LOGNAME",
        "USER",
        "DISPLAY",
        "LC_CTYPE",
        "HOME",
        "WAYLAND_DISPLAY",
        "XDG_RUNTIME_DIR",
        "DBUS_SESSION_BUS_ADDRESS",
        "SSH_AUTH_SOCK",
    };
    for (const char* name : kInherited) {
        const char* value = lookup ? lookup(name) : nullptr;
        if (value)
            env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

} // namespace vt
