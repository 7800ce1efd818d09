/*
 * Waits for the end of one process, the leader of the group last given to watch(). watch() stores
 * its pidfd under m_mutex and writes to an eventfd, so that the thread in run() goes round again
 * and polls the new descriptor. The end is noticed either by that thread, which then calls the
 * callback, or by leaderEnded(), which tells its caller instead. Whichever closes m_pidfd first
 * under the lock claims it, and m_gone remembers it until the group changes.
 */
#include "vt/pty/AskerWatch.h"

#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace vt {

namespace {

struct ProcStat {
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
};

// "pid (name) state ppid pgrp ...": the name may hold anything, so the fields start after its last ')'.
bool readStat(pid_t pid, ProcStat& out)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    // From "12 (a) b) S 7 12" this leaves " S 7 12": state S, parent 7, group 12.
    std::istringstream fields(stat.substr(close + 1));
    long parent = 0, group = 0;
    if (!(fields >> out.state >> parent >> group))
        return false;
    out.parent = pid_t(parent);
    out.group = pid_t(group);
    return true;
}

} // namespace

int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#endif
    (void)pid;
    return -1;
}

AskerWatch::~AskerWatch()
{
    stop();
    watch(0);
}

bool AskerWatch::start(Ended ended)
{
    // The old thread reads m_ended without the lock, so it must be joined before the callback is
    // replaced.
    stop();
    m_ended = std::move(ended);
    m_stop = false;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_wake = wake;
    }
    try {
        m_thread = std::thread([this, wake] { run(wake); });
    } catch (const std::system_error&) {
        std::lock_guard lock(m_mutex);
        ::close(m_wake);
        m_wake = -1;
        return false;
    }
    return true;
}

void AskerWatch::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        wakeLocked();
    }
    if (m_thread.joinable())
        m_thread.join();
    // Closed after the join, since run() polls this descriptor by its number until it returns.
    std::lock_guard lock(m_mutex);
    if (m_wake >= 0)
        ::close(m_wake);
    m_wake = -1;
}

void AskerWatch::watch(pid_t group)
{
    {
        std::lock_guard lock(m_mutex);
        // Naming the same group again keeps m_gone, so an end already seen is not forgotten.
        if (group == m_group)
            return;
        if (m_pidfd >= 0)
            ::close(m_pidfd);
        m_group = group;
        m_gone = false;
        // Stays 0 when the leader cannot be opened or read; othersRun() then answers false.
        m_parent = 0;
        // Its end is seen at once, before the shell has even taken the terminal back.
        m_pidfd = group > 0 ? openPidfd(group) : -1;
        ProcStat stat;
        if (m_pidfd >= 0 && readStat(group, stat))
            m_parent = stat.parent;
        wakeLocked();
    }
}

bool AskerWatch::leaderEnded()
{
    std::lock_guard lock(m_mutex);
    if (m_gone || m_pidfd < 0)
        return m_gone;
    pollfd leader{m_pidfd, POLLIN, 0};
    // A pidfd turns readable when its process ends. With timeout 0, a result of 0 means it still
    // runs; an error is treated the same.
    if (::poll(&leader, 1, 0) <= 0)
        return false;
    ::close(m_pidfd);
    m_pidfd = -1;
    m_gone = true;
    return true;
}

bool AskerWatch::othersRun(pid_t group)
{
    pid_t parent = 0;
    {
        std::lock_guard lock(m_mutex);
        if (group != m_group)
            return false;
        parent = m_parent;
    }
    if (parent <= 0)
        return false;
    // The rest of a pipeline are its leader's siblings. Unreadable details count as none.
    const std::string self = std::to_string(parent);
    std::ifstream children("/proc/" + self + "/task/" + self + "/children");
    pid_t child = 0;
    while (children >> child) {
        ProcStat stat;
        // Ended siblings stay listed as zombies until their parent reaps them, so they do not
        // count as running.
        if (child != group && readStat(child, stat) && stat.group == group && stat.state != 'Z' && stat.state != 'X')
            return true;
    }
    return false;
}

void AskerWatch::run(int wake)
{
    ::pthread_setname_np(::pthread_self(), "quorterm-asker");
    while (!m_stop) {
        // Its own copy of the leader's descriptor: the one it came from may be closed meanwhile.
        int leader = -1;
        pid_t group = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_pidfd >= 0) {
                leader = ::fcntl(m_pidfd, F_DUPFD_CLOEXEC, 0);
                group = m_group;
            }
        }
        pollfd fds[2] = {{wake, POLLIN, 0}, {leader, POLLIN, 0}}; // poll skips a negative descriptor
        const int ready = ::poll(fds, 2, -1);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            // Reading resets the eventfd's counter; left unread, it would make every later poll
            // return at once.
            uint64_t count = 0;
            (void)!::read(wake, &count, sizeof count);
        }
        bool ended = false;
        if (ready > 0 && leader >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !m_stop) {
            std::lock_guard lock(m_mutex);
            // The lock was free during the poll: watch() may have moved on or leaderEnded() may
            // have claimed this end, and then nothing is told.
            if (group == m_group && m_pidfd >= 0) {
                ::close(m_pidfd);
                m_pidfd = -1;
                m_gone = true;
                ended = true;
            }
        }
        if (leader >= 0)
            ::close(leader);
        // Called with the lock released, because the callback may use othersRun(), which takes
        // m_mutex itself.
        if (ended && m_ended)
            m_ended(group);
    }
}

void AskerWatch::wakeLocked()
{
    if (m_wake >= 0) {
        // Writes add up in the counter, so several changes before the thread wakes cost it one
        // pass.
        const uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
    }
}

} // namespace vt
