#pragma once
// A child process on a pseudo-terminal, with a reader thread that hands its output to the owner.
//
//   owner thread                reader thread (one per child)
//   ------------                ---------------------------------------------
//   start()  --spawn/exec-->    poll(master, wake pipe, pidfd)
//   write()  --queue-->           master readable -> onOutput(each read, its group)
//   resize()                      master writable -> flush queued input
//   close()  --wake pipe-->       child gone      -> drain, reap, onExit(code)
//
//                               asker thread (AskerWatch): sleeps on the end of the program that the
//                               answers are for; ReplyGate decides which answers go out
//
// Callbacks run on the reader thread. They may call write(), resize(), pid() and even close() (which
// then kills and reaps inline instead of joining itself), but they must not destroy the PtyChild.
// close() waits for a running callback, so it must not be called while holding a lock that the
// callbacks take, and the callbacks must not wait for the thread that calls close().
#include "vt/pty/AskerWatch.h"
#include "vt/pty/ReplyGate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace vt {

class PtyChild {
public:
    // A lookup of the program's environment, as getenv does (nullptr when unset).
    using EnvLookup = std::function<const char*(const char* name)>;

    PtyChild();
    ~PtyChild(); // close(); callbacks that have not started by then are not called any more
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Set before start(). onOutput gets every read from the pty (at most 64 KiB), in order, with the pty's
    // foreground process group when it was read (0 when unknown): the program that replies to it are for.
    // onExit is called once per child after its last output: the exit status for a normal exit,
    // 128 + the signal number for a death by a signal (the shell convention, so a banner can show
    // one number), and nothing when the status could not be read (someone else reaped the child).
    std::function<void(const char* data, size_t size, pid_t group)> onOutput;
    std::function<void(std::optional<int> exitCode)> onExit;

    // Runs `exe` (a path; PATH is not searched) with argv = {argv0, args...} and exactly `env` (nothing
    // inherited) on a new pty of the given size, in `cwd` (set in the child only; when it cannot be
    // entered, HOME of `env`, else "/"). False with lastError() when no child could be made or a child
    // still runs. A failed exec is not a failure here: the child prints why on the terminal and exits
    // with 127. Restarting after an exit reuses the object with a new pty.
    bool start(const std::string& exe, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& argv0, const std::string& cwd, int columns, int rows);
    const std::string& lastError() const { return m_error; }

    // write(), resize(), pendingInput() and pid() may be called from any thread.
    // Queues input for the child; never blocks. Bytes go out in order as the child reads them and, while
    // the tty echoes, as its echo is read.
    // False (and the bytes are dropped) when no child runs.
    bool write(std::string_view bytes);
    // The same, taking the bytes over instead of copying them when nothing waits before them: a paste
    // of megabytes costs its caller no copy.
    bool writeOwned(std::string&& bytes);
    // The terminal's answers to the child's queries (DA, DSR, colour reports). A child that asks and
    // never reads would make them pile up, so replies wait in a queue of their own: once
    // kMaxPendingReplies bytes wait there, further replies are dropped whole, as by a terminal that
    // cannot deliver them. Typed input (write()) is always kept and goes to the pty before any waiting
    // reply. False when dropped or when no child runs.
    //
    // A reply is for the program that asked: `askedBy`, the group onOutput named with the bytes that
    // asked (0: the foreground process group now). It is written while that group is in front and has
    // a process left (ReplyGate), whatever ended before it. Once another group is in front, or the
    // asking group has ended, what still waits for it here is dropped.
    bool writeReply(std::string_view bytes, pid_t askedBy = 0);
    size_t pendingInput() const;   // queued bytes (typed and replies) not yet taken by the pty
    size_t pendingReplies() const; // the replies among them

    bool resize(int columns, int rows, int pixelWidth = 0, int pixelHeight = 0);

    pid_t pid() const { return m_pid.load(); } // 0 before start and once the child has been reaped
    int masterFd() const { return m_master; }  // -1 when there is no pty

    // SIGHUP to the child's process group, SIGKILL after a grace period, reap, stop the reader thread
    // and close the pty. Safe to call twice, from the destructor and from a callback.
    void close();

    static constexpr int kGraceMs = 500;
    static constexpr size_t kChunk = 64 * 1024;
    // While the tty echoes, input goes out only as fast as its echo is read: the kernel drops echo that
    // finds the terminal's side of the pty full, so a paste written at once would show in pieces. At most
    // this much echo is outstanding (written, not yet read); the pty holds about twice that.
    static constexpr size_t kEchoWindow = 8 * 1024;
    // Echo that does not come (a program that reads no input now, output stopped) holds input back for
    // this long at most.
    static constexpr int kEchoQuietMs = 25;
    static constexpr size_t kMaxPendingReplies = ReplyGate::kMaxWaiting;

    // The base environment for a shell: TERM, COLORTERM (true colour only), LANG, then those of
    // LOGNAME, USER, DISPLAY, LC_CTYPE, HOME and the desktop session's WAYLAND_DISPLAY,
    // XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS and SSH_AUTH_SOCK that the program has.
    static std::vector<std::string> defaultEnvironment(std::string_view termName, bool trueColor);
    // LANG is en_US.UTF-8, or C.UTF-8 where that locale is not installed: a shell whose LANG names a
    // missing locale falls back to plain ASCII and mis-measures every wide character.
    using LocaleProbe = std::function<bool(const char* locale)>;
    static std::vector<std::string> defaultEnvironment(std::string_view termName, bool trueColor,
                                                       const EnvLookup& lookup, const LocaleProbe& hasLocale = {});
    static bool localeInstalled(const char* locale);

private:
    void run();
    void deliver(const char* data, size_t size, pid_t group);
    bool queueInput(std::string_view bytes, std::string* owned);
    bool acceptingLocked() const;
    bool inputWaitingLocked() const;
    bool writeSomeLocked(std::string_view& bytes); // false once the pty refuses input for good
    bool echoHeldLocked();                         // input waits for the echo of what went before
    void echoReadLocked(size_t bytes);
    bool flushReplyLocked();       // true when the first waiting reply went out whole
    void frontLocked(pid_t group); // `group` is in front of the pty
    void noticeAskerEndLocked();   // looks whether the asking group has ended
    void dropRepliesLocked();
    void askerLeaderExited(pid_t group); // the asker thread saw the leader of `group` end
    void flushInputLocked();
    void clearInputLocked();
    bool reapIfExited(); // true once the child has been reaped (by this call or earlier)
    void signalChildLocked(int sig);
    bool reapLocked();
    bool waitReaped(int ms);
    void killAndReapInline();
    void wake();
    void closeFds();

    std::atomic<pid_t> m_pid{0};
    std::atomic<int> m_master{-1};
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    int m_pidfd = -1;
    std::string m_error;
    std::thread m_thread;
    AskerWatch m_watch; // the leader of the group the replies are for (the gate's asker)
    std::atomic<std::thread::id> m_readerId{};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_muted{false}; // set by the destructor: no callbacks from then on

    // Guards the input and reply queues, the reply gate (and so the answers' fate), reaping and signals
    // to the child. Taken by the owner's, the reader's and the asker's threads.
    mutable std::mutex m_mutex;
    std::condition_variable m_reaped;
    pid_t m_child = 0; // the unreaped child (kept under m_mutex so a reaped pid is never signalled)
    std::optional<int> m_exitCode;
    bool m_exitKnown = false; // m_exitCode is final for the current child
    bool m_exitDelivered = false;
    bool m_inputClosed = false; // the pty refused input (the child side is gone)
    std::string m_input;        // queued typed input; m_inputOffset bytes of it are already written
    size_t m_inputOffset = 0;
    std::deque<std::string> m_replies; // queued replies, whole; m_replyOffset bytes of the first are written
    size_t m_replyOffset = 0;
    size_t m_replyBytes = 0; // reply bytes not yet written
    size_t m_replyTail = 0;  // reply bytes written to the pty since the last typed byte (on its line)
    bool m_echo = false;     // the tty echoed when its output was last read (or a write last looked)
    size_t m_echoAhead = 0;  // echo expected of the input written and not read yet, while the tty echoes
    std::chrono::steady_clock::time_point m_echoHeard; // the last read, or the write that began the wait
    ReplyGate m_gate;
};

} // namespace vt
