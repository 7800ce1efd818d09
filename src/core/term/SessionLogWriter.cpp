/*
 * Carries out open, feed and close jobs one after another on its own thread, so callers never wait
 * for the disk. push() appends to m_queue under m_mutex and wakes run(), which takes one job at a
 * time and passes it to handle(). The descriptor, stripper and source belong to that thread and
 * need no lock, while the queue, counters and m_progress are shared and do. A log ends through
 * closeFile(), whether by a close job, a new open, a failed write or the destructor.
 */
#include "core/term/SessionLogWriter.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <unistd.h>

SessionLogWriter::SessionLogWriter(FailureHandler onFailure)
    : m_onFailure(std::move(onFailure)), m_thread([this] { run(); })
{
}

SessionLogWriter::~SessionLogWriter()
{
    {
        // Set under the mutex so that the thread cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SessionLogWriter::open(int fd, quint64 generation, std::optional<QUuid> source, qint64 startSize)
{
    Job job;
    job.kind = Job::Kind::open;
    job.fd = fd;
    job.generation = generation;
    job.session = source;
    job.startSize = startSize;
    push(std::move(job));
}

void SessionLogWriter::feed(QByteArray bytes, std::optional<QUuid> from)
{
    Job job;
    job.kind = Job::Kind::feed;
    job.session = from;
    job.bytes = std::move(bytes);
    push(std::move(job));
}

void SessionLogWriter::close()
{
    Job job;
    job.kind = Job::Kind::close;
    push(std::move(job));
}

void SessionLogWriter::push(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        ++m_queued;
    }
    m_wake.notify_one();
}

bool SessionLogWriter::waitIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // Fixed at the time of the call, so later jobs do not prolong the wait. With 12 jobs queued
    // and 10 done, it returns once m_done reaches 12.
    const quint64 target = m_queued;
    return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_done >= target; });
}

SessionLogWriter::Progress SessionLogWriter::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

void SessionLogWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_quit || !m_queue.empty(); });
        // m_quit alone does not end the loop; jobs still queued are handled first.
        if (m_queue.empty()) { // quitting with nothing left
            lock.unlock();
            closeFile(true);
            return;
        }
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Released while the job runs, so push() is not held up by disk work. handle() also locks
        // this mutex itself and would deadlock otherwise.
        lock.unlock();
        handle(job);
        lock.lock();
        ++m_done;
        m_idle.notify_all();
    }
}

void SessionLogWriter::handle(Job& job)
{
    switch (job.kind) {
    case Job::Kind::open:
        // A log still open gets its pending line and is closed before its descriptor is replaced.
        closeFile(true);
        m_fd = job.fd;
        m_generation = job.generation;
        m_source = job.session;
        m_stripper.reset();
        {
            // Measured here, after the jobs before it: an earlier log of the same name may still have
            // had lines queued when the file was opened.
            const off_t end = ::lseek(m_fd, 0, SEEK_END);
            std::lock_guard lock(m_mutex);
            m_progress = {job.generation, end >= 0 ? qint64(end) : job.startSize};
        }
        break;
    case Job::Kind::feed: {
        if (m_fd < 0)
            return;
        // A chunk is refused only when both identifiers are present and differ.
        if (m_source && job.session && *m_source != *job.session)
            return; // another tab's output
        const QString text = m_stripper.feed(job.bytes);
        if (!text.isEmpty())
            write(text);
        break;
    }
    case Job::Kind::close:
        closeFile(true);
        break;
    }
}

void SessionLogWriter::write(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (writeAll(utf8.constData(), utf8.size())) {
        std::lock_guard lock(m_mutex);
        m_progress.written += utf8.size();
        return;
    }
    // Read before closeFile(), whose system calls may change errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    const quint64 generation = m_generation;
    // Further writes would fail the same way; the pending line is not worth another attempt.
    closeFile(false);
    if (m_onFailure)
        m_onFailure(generation, reason);
}

void SessionLogWriter::closeFile(bool writePending)
{
    // Makes a close without an open file harmless, as happens after a failed write.
    if (m_fd < 0)
        return;
    if (writePending && !m_stripper.line.isEmpty()) {
        // The round trip through QString replaces a character cut off midway, so the last line is
        // still valid UTF-8.
        const QByteArray pending = QString::fromUtf8(m_stripper.line).toUtf8() + '\n';
        writeAll(pending.constData(), pending.size());
    }
    m_stripper.line.truncate(0);
    ::fsync(m_fd);
    ::close(m_fd);
    m_fd = -1;
}

// Continues after partial writes and interrupted calls. On false, errno still holds the reason,
// which write() reports.
bool SessionLogWriter::writeAll(const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}
