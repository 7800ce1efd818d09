#pragma once
// The one door to outside command-line tools. A run holds one worker thread from launch to exit, merges
// standard output and standard error on one pipe, keeps the whole output in memory and ends a child that
// outlives its time-out: SIGTERM, then SIGKILL a second later. Every failure is a result, never a throw.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Run {

struct Result {
    QString out;     // stdout and stderr as they reached the pipe, bad UTF-8 as U+FFFD; or the launch error
    bool ok = false; // started, not timed out, and exited with status 0

    bool operator==(const Result&) const = default;
};

using Completion = std::function<void(const Result&)>;

// Seconds between SIGTERM and SIGKILL, and how long the output is still read after SIGKILL before a
// holder outside the child's process group (a daemonised grandchild) is given up on.
inline constexpr double killGrace = 1.0;
inline constexpr double abandonGrace = 0.25;

// Runs `path` (absolute; no PATH search) with `args` and waits for it on the calling thread. For worker
// code only: it blocks for as long as the child runs, up to `timeout` seconds plus the grace periods.
// `input` absent gives the child /dev/null; present (even empty) gives it a pipe fed with those bytes.
// The child starts in a session and process group of its own, so the time-out reaches everything it
// started; environment and working directory are inherited.
// `afterExit` (seconds, when not negative) ends the reading that long after the child itself has exited
// even if the pipe is still open: for a tool that hands its output to a helper that outlives it (ssh's
// connection master writes the last of a remote command's output just after the client exits, and then
// may hold the pipe for minutes). Negative: read to end of file.
Result captureBlocking(const QString& path, const QStringList& args, const std::optional<QByteArray>& input,
                       double timeout, double afterExit = -1);

// The same on the runner's worker pool; `done` runs later on the calling thread (which needs an event
// loop; normally the main thread), and only while `context` still exists.
void capture(const QString& path, const QStringList& args, const std::optional<QByteArray>& input, double timeout,
             QObject* context, Completion done);
void capture(const QString& path, const QStringList& args, double timeout, QObject* context, Completion done);
void capture(const QString& path, const QStringList& args, double timeout, double afterExit, QObject* context,
             Completion done);

// The first candidate that is an executable file. A candidate without "/" is looked up in the
// directories of PATH, in order; empty candidates are skipped.
std::optional<QString> which(const QStringList& candidates);

// Runs `work` on the runner's pool and hands its result to `done` on the calling thread while `context`
// lives. For small blocking jobs (a /proc read) that must stay off the main thread.
void dispatch(QObject* context, std::function<std::function<void()>()> work);

template <typename T> void offMain(QObject* context, std::function<T()> work, std::function<void(T)> done)
{
    dispatch(context, [work = std::move(work), done = std::move(done)]() -> std::function<void()> {
        return [value = work(), done]() mutable { done(std::move(value)); };
    });
}

// Kills every running child's process group and waits for the captures to end. Runs by itself when the
// application object goes away, so no tool outlives the program.
void shutdown();

} // namespace Run

// One single-quoted POSIX shell word: "it's" becomes 'it'\''s'.
QString shellQuote(const QString& text);
