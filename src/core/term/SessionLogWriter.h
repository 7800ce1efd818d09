#pragma once
// The thread that writes a session log. The terminal's reader thread hands it raw chunks (never
// waiting for the disk), and the GUI thread never writes either: this thread strips the chunks and
// appends the finished lines to the open file, in the order the chunks were handed over.
//
//   reader thread(s) --feed(chunk, session)--+
//   GUI thread ------open(fd) / close()------+--> queue --> writer thread: strip, write, fsync, close
//
// Every request is queued, so a chunk handed over after close() finds no file and is dropped.
#include "core/term/ANSIStripper.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class SessionLogWriter {
public:
    // Called on the writer thread when a write fails, with the log's generation and the system's
    // reason. The file is closed by then; later chunks are dropped until the next open().
    using FailureHandler = std::function<void(quint64 generation, const QString& reason)>;

    struct Progress {
        quint64 generation = 0;
        qint64 written = 0; // the file's length at open plus every byte written since
    };

    explicit SessionLogWriter(FailureHandler onFailure = {});
    // Finishes everything queued (an open log is closed with its pending line), then stops the thread.
    ~SessionLogWriter();

    SessionLogWriter(const SessionLogWriter&) = delete;
    SessionLogWriter& operator=(const SessionLogWriter&) = delete;

    // Takes `fd` (open for appending; the writer closes it) as the log from now on, with a fresh
    // stripper. Only chunks from `source`, or from no session, are written; no source takes all.
    // `startSize` counts when the file's length cannot be read.
    void open(int fd, quint64 generation, std::optional<QUuid> source, qint64 startSize);
    // Any thread; returns at once.
    void feed(QByteArray bytes, std::optional<QUuid> from);
    // Writes the pending line with a line feed, syncs and closes. Errors here are not reported.
    void close();

    // Blocks until everything queued before the call is done; false on time-out.
    bool waitIdle(int timeoutMs);
    Progress progress() const;

private:
    struct Job {
        enum class Kind { open, feed, close } kind = Kind::feed;
        int fd = -1;
        quint64 generation = 0;
        std::optional<QUuid> session; // open: the source; feed: where the chunk came from
        qint64 startSize = 0;
        QByteArray bytes;
    };

    void push(Job job);
    void run();
    void handle(Job& job);
    void write(const QString& text);
    void closeFile(bool writePending);
    bool writeAll(const char* data, qsizetype size);

    FailureHandler m_onFailure;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    quint64 m_queued = 0; // jobs pushed so far
    quint64 m_done = 0;   // jobs finished so far
    bool m_quit = false;
    Progress m_progress;

    // writer thread only
    int m_fd = -1;
    quint64 m_generation = 0;
    std::optional<QUuid> m_source;
    ANSIStripper m_stripper;

    std::thread m_thread; // last: starts once everything above exists
};
