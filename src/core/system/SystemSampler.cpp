/*
 * Measures processor load, this process's own share of processor time, and memory in use. Both
 * processor figures come from the difference between two readings: cpu() and processCPU() each
 * keep a base reading and the last result, and the first call of each only sets the base. When a
 * new figure can't be formed they repeat the last one. Memory needs no history and is worked out
 * afresh from one read of /proc/meminfo.
 */
#include "core/system/SystemSampler.h"

#include "core/base/SmallFile.h"

#include <QList>
#include <algorithm>
#include <ctime>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr double gib = 1024.0 * 1024.0 * 1024.0;

// The lines wanted sit at the top.
constexpr qint64 statBytes = 64 * 1024;

// Trailing slashes go because each path brings its own: "/" becomes empty, and the result is
// "/proc/stat" rather than "//proc/stat".
QString under(const QString& root, const char* path)
{
    QString base = root;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QLatin1String(path);
}

// The advance of one counter from a to b, allowing for a 32-bit wrap: from 4294967290 to 10 is 16
// ticks. From 1000 to 900 the wrapped difference exceeds half the range, so it counts as a step
// back and yields nothing.
std::optional<std::uint64_t> step(std::uint64_t a, std::uint64_t b)
{
    if (b >= a)
        return b - a;
    constexpr std::uint64_t max32 = std::numeric_limits<std::uint32_t>::max();
    if (a <= max32 && b <= max32) {
        const std::uint32_t wrapped = std::uint32_t(b) - std::uint32_t(a);
        // Forward by less than half the range: the counter wrapped. Otherwise it went back.
        if (wrapped < (1u << 31))
            return wrapped;
    }
    return std::nullopt;
}

} // namespace

SystemSampler::SystemSampler(QString root) : m_root(std::move(root)) {}

std::optional<SystemSampler::Ticks> SystemSampler::parseStat(const QByteArray& stat)
{
    const qsizetype end = stat.indexOf('\n');
    const QByteArray line = end < 0 ? stat : stat.left(end);
    // The kernel puts two spaces after "cpu"; simplified() collapses them, or an empty field would
    // shift every column.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 5 || fields[0] != "cpu")
        return std::nullopt;
    // user nice system idle [iowait irq softirq steal guest guest_nice]; guest time is already in user.
    std::uint64_t value[8] = {};
    // Columns the line lacks stay zero, but one that is present and not a number rejects the whole
    // line.
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        bool ok = false;
        value[i - 1] = fields[i].toULongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    Ticks t;
    t.user = value[0];
    t.nice = value[1];
    // Interrupt and stolen time count as system, and waiting for I/O counts as idle below.
    t.system = value[2] + value[5] + value[6] + value[7];
    t.idle = value[3] + value[4];
    return t;
}

std::optional<SystemSampler::Ticks> SystemSampler::readTicks(const QString& root)
{
    return parseStat(SmallFile::read(under(root, "/proc/stat"), statBytes));
}

// One counter that went back voids the whole set, since a fraction over mixed spans would mean
// nothing.
std::optional<SystemSampler::Ticks> SystemSampler::steps(const Ticks& a, const Ticks& b)
{
    const auto user = step(a.user, b.user);
    const auto system = step(a.system, b.system);
    const auto idle = step(a.idle, b.idle);
    const auto nice = step(a.nice, b.nice);
    if (!user || !system || !idle || !nice)
        return std::nullopt;
    return Ticks{*user, *system, *idle, *nice};
}

std::optional<double> SystemSampler::busyFraction(const Ticks& a, const Ticks& b, std::uint32_t minTicks)
{
    const auto d = steps(a, b);
    if (!d)
        return std::nullopt;
    const std::uint64_t active = d->user + d->system + d->nice;
    const std::uint64_t total = active + d->idle;
    // Over very few ticks the fraction would jump about. With enough of them, 30 active and 70
    // idle give 0.3.
    if (total < minTicks)
        return std::nullopt;
    return std::clamp(double(active) / double(total), 0.0, 1.0);
}

double SystemSampler::cpu()
{
    // A failed read leaves the base alone, so the next good reading covers the longer span.
    const auto reading = readTicks(m_root);
    if (!reading)
        return m_last;
    if (m_prev) {
        if (!steps(*m_prev, *reading)) {
            // The counters started again: measure from here on.
            m_prev = reading;
            return m_last;
        }
        const auto fraction = busyFraction(*m_prev, *reading, minTicks);
        if (!fraction)
            return m_last; // the ticks keep adding up against the old base
        m_last = *fraction;
    }
    m_prev = reading;
    return m_last;
}

std::optional<double> SystemSampler::processCPUSeconds()
{
    // RUSAGE_SELF sums all threads of the process, user and system time together.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return std::nullopt;
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 + double(usage.ru_stime.tv_sec) +
           double(usage.ru_stime.tv_usec) / 1e6;
}

double SystemSampler::uptime()
{
    timespec ts{};
    // CLOCK_BOOTTIME also counts time spent suspended; the monotonic clock, which doesn't, is only
    // the fallback.
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::optional<double> SystemSampler::processFraction(double cpuFrom, double cpuTo, double wallFrom, double wallTo,
                                                     double minWall)
{
    const double dt = wallTo - wallFrom;
    if (!(minWall <= dt) || !(dt > 0))
        return std::nullopt;
    // Not divided by the number of processors: 3 seconds of processor time over 2 of wall time
    // gives 1.5.
    return std::max(cpuTo - cpuFrom, 0.0) / dt;
}

double SystemSampler::processCPU()
{
    const auto cpuSeconds = processCPUSeconds();
    if (!cpuSeconds)
        return m_lastSelf;
    const double wall = uptime();
    if (m_prevSelf) {
        const auto ratio = processFraction(m_prevSelf->cpu, *cpuSeconds, m_prevSelf->wall, wall, minWall);
        // Too short a span keeps the old base, so frequent calls still add up to a measurable one.
        if (!ratio)
            return m_lastSelf;
        m_lastSelf = *ratio;
    }
    m_prevSelf = ProcessBase{*cpuSeconds, wall};
    return m_lastSelf;
}

double SystemSampler::physicalMemoryGiB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return 0;
    // Converted before multiplying, so the product can't overflow a 32-bit long.
    return double(pages) * double(size) / gib;
}

SystemSampler::Memory SystemSampler::parseMeminfo(const QByteArray& meminfo, double physicalGiB)
{
    std::optional<double> total, available, free, buffers, cached, reclaimable;
    for (const QByteArray& raw : meminfo.split('\n')) {
        const qsizetype colon = raw.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray key = raw.left(colon);
        const QList<QByteArray> rest = raw.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        // Only the first word is read, which drops the "kB" unit after the number.
        const double kib = rest.value(0).toDouble(&ok);
        if (!ok || kib < 0)
            continue;
        const double value = kib * 1024.0 / gib;
        if (key == "MemTotal")
            total = value;
        else if (key == "MemAvailable")
            available = value;
        else if (key == "MemFree")
            free = value;
        else if (key == "Buffers")
            buffers = value;
        else if (key == "Cached")
            cached = value;
        else if (key == "SReclaimable")
            reclaimable = value;
    }
    const double size = total.value_or(physicalGiB);
    // Without a total from the file nothing can be said about use, so it is 0 beside the size from
    // sysconf.
    if (!total)
        return {0, size};
    // Kernels before 3.14 have no MemAvailable; free memory plus what the caches could give back
    // stands in for it.
    if (!available && free)
        available = *free + buffers.value_or(0) + cached.value_or(0) + reclaimable.value_or(0);
    if (!available)
        return {0, size};
    // With 16 GiB in total and 4 available, 12 are in use; the clamp covers an estimate larger
    // than the total.
    return {std::clamp(size - *available, 0.0, size), size};
}

SystemSampler::Memory SystemSampler::memory() const
{
    return parseMeminfo(SmallFile::read(under(m_root, "/proc/meminfo"), statBytes), physicalMemoryGiB());
}
