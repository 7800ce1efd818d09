/*
 * Simulates a package manager that installs invented packages in batches. The owner's tick spends
 * its time on the current batch, first on start delays and then on the bars; when the last bar
 * completes, the next batch is drawn in the same call. Finished lines stay in the list as a log
 * until trimmed. Draws come from the caller's generator in a fixed order, so reordering them
 * changes what a given seed produces.
 */
#include "core/ambient/PackageQueue.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<const char*, 24> kStems{
    "neon",   "cyber",   "grid", "ice", "flux",  "shard", "pulse",  "vector", "chrome", "daemon", "glyph", "proxy",
    "signal", "quantum", "nano", "hex", "synth", "drift", "static", "night",  "cipher", "relay",  "zero",  "arc",
};
constexpr std::array<const char*, 16> kEndings{
    "-core", "-utils", "-kit", "d",      "-cli",   "-net", "js",   "-rs",
    "-sdk",  "-io",    "lib",  "-tools", "-proto", "-fmt", "-sys", "-x",
};
constexpr int kRecentNames = 8;
constexpr int kNameRedraws = 6;
constexpr int kDurationTries = 24;

} // namespace

PackageQueue::PackageQueue(double queueSpeed, BusyRNG& rng) : speed(queueSpeed)
{
    startBatch(rng);
}

QList<PackageQueue::Line> PackageQueue::active() const
{
    QList<Line> current;
    for (const Line& line : lines)
        if (line.batch == batch)
            current << line;
    return current;
}

bool PackageQueue::batchDone() const
{
    // Lines of earlier batches count as passed, so only the current batch can hold this back.
    return std::all_of(lines.begin(), lines.end(),
                       [this](const Line& line) { return line.batch != batch || line.isDone; });
}

void PackageQueue::startBatch(BusyRNG& rng)
{
    ++batch;
    // The remainder is 0 to 3, giving 2 to 5 packages.
    const int count = 2 + int(rng.next() % 4);
    QSet<QString> recent;
    // Starts from the names of the last eight lines, so a new batch also avoids names from the one
    // before.
    for (qsizetype index = std::max<qsizetype>(0, lines.size() - kRecentNames); index < lines.size(); ++index)
        recent.insert(lines[index].pkg.name);
    double delay = 0;
    for (int index = 0; index < count; ++index) {
        // The previous duration may belong to the last batch, so the minimum gap holds across
        // batch boundaries too.
        const double duration =
            nextDuration(history.isEmpty() ? std::nullopt : std::optional(history.last()), rng, speed);
        QString pkgName = name(rng);
        // After six redraws a repeated name is accepted, which keeps the loop bounded.
        for (int redraw = 0; redraw < kNameRedraws && recent.contains(pkgName); ++redraw)
            pkgName = name(rng);
        recent.insert(pkgName);
        // Delays add up: the first line starts at once, and draws of 0.5 put the next two at 3 and
        // 6 seconds.
        if (index > 0)
            delay += 1.5 + 3 * rng.unit();
        const QString pkgVersion = version(rng);
        Line line;
        line.id = nextID;
        line.pkg = {pkgName, pkgVersion, duration};
        line.bar = SlowProgress{.value = 0,
                                .duration = std::clamp(duration, lo, hi),
                                .elapsed = 0,
                                .speed = speed,
                                .lo = lo,
                                .hi = hi,
                                .stallUntil = SlowProgress::distantPast};
        line.startDelay = delay;
        line.batch = batch;
        lines << line;
        history << duration;
        if (history.size() > keptHistory)
            history.removeFirst();
        ++nextID;
    }
    trim();
}

int PackageQueue::advance(double dt, SlowProgress::Time now, BusyRNG& rng)
{
    if (!(dt > 0))
        return 0;
    int completed = 0;
    for (Line& line : lines) {
        if (line.batch != batch || line.isDone)
            continue;
        double step = dt;
        // Time left over from the wait goes to the bar: with 0.2 s to wait and a dt of 0.5, the
        // bar moves by 0.3 s.
        if (line.startDelay > 0) {
            const double waited = std::min(line.startDelay, dt);
            line.startDelay -= waited;
            step = dt - waited;
            if (step <= 0)
                continue;
        }
        // The bar wraps to 0 on completion, so isDone, not the bar's value, records that the line
        // is finished.
        if (line.bar.advance(step, now, rng)) {
            line.isDone = true;
            ++installed;
            ++completed;
        }
    }
    // Must stay after the loop: starting a batch appends to and trims the list being iterated.
    if (batchDone())
        startBatch(rng);
    return completed;
}

void PackageQueue::trim()
{
    const qsizetype excess = lines.size() - keptLines;
    if (excess <= 0)
        return;
    const auto oldest = lines.cbegin();
    // Batches are appended in order, so older lines form a prefix and their count is also the
    // length to remove. With 83 lines and the first three from older batches, three go; a line of
    // the current batch is never dropped.
    const qsizetype drop =
        std::count_if(oldest, oldest + excess, [this](const Line& line) { return line.batch != batch; });
    lines.remove(0, drop);
}

double PackageQueue::nextDuration(std::optional<double> previous, BusyRNG& rng, double queueSpeed)
{
    const double base = SlowProgress::baseDuration(queueSpeed, lo, hi);
    // At speed 1 the base is 52.5 and the jitter 7.5 either way, so candidates run from 45 to 60.
    const auto candidate = [base](double u) { return std::clamp(base + (hi - lo) * (u - 0.5) / 3, lo, hi); };
    if (!previous)
        return candidate(rng.unit());
    for (int attempt = 0; attempt < kDurationTries; ++attempt) {
        const double planned = candidate(rng.unit());
        if (std::fabs(planned - *previous) >= minimumGap)
            return planned;
    }
    // Reached when no try was far enough away: at speed 4 candidates span 30 to 37.5, so none is 8
    // s from a previous 30. The step is then 8 to 13 s, upward if it fits: from 70 with draws of
    // 0.4, up is 80, above 75, so 60 is returned.
    const double up = *previous + minimumGap + 5 * rng.unit();
    const double down = *previous - minimumGap - 5 * rng.unit();
    if (up <= hi)
        return up;
    return std::max(down, lo);
}

QString PackageQueue::name(BusyRNG& rng)
{
    const std::uint64_t v = rng.next();
    // The stem needs its own draw: 24 is a multiple of 6, so sharing v would tie the "lib" prefix
    // to four fixed stems.
    const std::uint64_t w = rng.next();
    QString text = v % 6 == 0 ? QStringLiteral("lib") : QString();
    text += QLatin1String(kStems[w % kStems.size()]);
    text += QLatin1String(kEndings[rng.next() % kEndings.size()]);
    return text;
}

QString PackageQueue::version(BusyRNG& rng)
{
    const std::uint64_t a = rng.next() % 10;
    const std::uint64_t b = rng.next() % 25;
    const std::uint64_t c = rng.next() % 41;
    return QStringLiteral("%1.%2.%3").arg(a).arg(b).arg(c);
}
