#pragma once
// Watches the leader of the process group that the terminal's answers are for, so that the pty child
// hears at once when it ends: its thread ("quorterm-asker") sleeps on a pidfd of the leader. The end is
// also seen by a look without waiting, and whether the rest of the group (a pipeline) still runs by a
// look at the children of the leader's parent.
#include <atomic>
#include <functional>
#include <mutex>
#include <sys/types.h>
#include <thread>

namespace vt {

// A pidfd of `pid`, close-on-exec; -1 when the kernel has none or the process is gone.
int openPidfd(pid_t pid);

class AskerWatch {
public:
    using Ended = std::function<void(pid_t group)>; // on the watch's thread

    AskerWatch() = default;
    ~AskerWatch(); // stop()
    AskerWatch(const AskerWatch&) = delete;
    AskerWatch& operator=(const AskerWatch&) = delete;

    // False when the thread cannot be made: ends are then seen only by leaderEnded().
    bool start(Ended ended);
    void stop(); // joins the thread; not from `ended`

    // The leader of `group` from now on (0: nobody). Its end is told once.
    void watch(pid_t group);
    // The watched leader has ended (looked at now, without waiting).
    bool leaderEnded();
    // A process of `group` other than its ended leader still runs.
    bool othersRun(pid_t group);

private:
    void run(int wake);
    void wakeLocked();

    std::mutex m_mutex; // guards what is watched; never held while calling `m_ended`
    pid_t m_group = 0;
    pid_t m_parent = 0; // the leader's parent: the shell that runs the group's job
    int m_pidfd = -1;   // -1 once the leader's end has been seen, or when it cannot be watched
    bool m_gone = false;
    int m_wake = -1; // eventfd: the group changed, or stop(); closed once the thread has ended
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    Ended m_ended;
};

} // namespace vt
