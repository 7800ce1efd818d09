#pragma once
// Processor use per process as top measures it: the clock ticks each process spent since the previous
// sample, read from /proc/PID/stat, over the time between the two samples. No tool process is started, so
// none shows up among the busiest. The first sample, with nothing to compare against, gives each process's
// share over its whole life.
#include "core/base/Run.h"

#include <QHash>
#include <QString>
#include <optional>

namespace ProcessSampler {

struct Stat {
    qint64 pid = 0;
    QString comm;
    qint64 ticks = 0;      // user + system time
    qint64 startTicks = 0; // since boot; tells a reused pid from the process that had it before
    qint64 rssPages = 0;
};

// One /proc/PID/stat line. Absent for a line that does not have the kernel's shape.
std::optional<Stat> parseStat(const QByteArray& line);

class Sampler {
public:
    // `procRoot` is /proc outside tests.
    explicit Sampler(QString procRoot = QStringLiteral("/proc")) : m_root(std::move(procRoot)) {}

    // The processes as "pid share rssKiB comm" lines, busiest first. Not ok, with the reason, when the
    // folder cannot be read. Blocking: for a worker thread; one call at a time.
    Run::Result sample();

private:
    struct Seen {
        qint64 ticks;
        qint64 startTicks;
    };
    QString m_root;
    QHash<qint64, Seen> m_previous;
    std::optional<double> m_previousUptime;
};

} // namespace ProcessSampler
