#include "core/system/ProcessSampler.h"

#include "core/system/CFormat.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace ProcessSampler {

std::optional<Stat> parseStat(const QByteArray& line)
{
    // "pid (comm) state ppid …": the name may hold spaces and parentheses, so it ends at the last ')'.
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open <= 0 || close < open)
        return std::nullopt;
    Stat stat;
    bool ok = false;
    stat.pid = line.left(open).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    stat.comm = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    // A name may hold any byte; one with a line break would split its row. The rest (an escape sequence,
    // a bidi control) is for the one cleaner of outside text, which the rows go through.
    for (QChar& c : stat.comm)
        if (c == u'\n')
            c = u'?';
    const QList<QByteArray> rest = line.mid(close + 1).simplified().split(' ');
    // After the name: state is field 3, utime 14, stime 15, starttime 22, rss 24.
    if (rest.size() < 22)
        return std::nullopt;
    bool u = false, s = false, st = false, r = false;
    stat.ticks = rest[11].toLongLong(&u) + rest[12].toLongLong(&s);
    stat.startTicks = rest[19].toLongLong(&st);
    stat.rssPages = rest[21].toLongLong(&r);
    if (!(u && s && st && r))
        return std::nullopt;
    return stat;
}

static std::optional<double> uptime(const QString& root)
{
    QFile file(root + QStringLiteral("/uptime"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const double seconds = file.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? std::optional<double>(seconds) : std::nullopt;
}

Run::Result Sampler::sample()
{
    const std::optional<double> now = uptime(m_root);
    const QDir dir(m_root);
    if (!now || !dir.exists())
        return {QStringLiteral("can't read %1").arg(m_root), false};
    const double hz = double(sysconf(_SC_CLK_TCK));
    const double pageKiB = double(sysconf(_SC_PAGESIZE)) / 1024.0;

    struct Row {
        Stat stat;
        double share;
    };
    std::vector<Row> rows;
    QHash<qint64, Seen> seen;
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        name.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile file(m_root + u'/' + name + QStringLiteral("/stat"));
        if (!file.open(QIODevice::ReadOnly))
            continue; // ended between the listing and the read
        const std::optional<Stat> stat = parseStat(file.readAll());
        if (!stat)
            continue;
        seen.insert(stat->pid, {stat->ticks, stat->startTicks});
        double share = 0;
        const auto before = m_previous.constFind(stat->pid);
        const bool known = before != m_previous.cend() && before->startTicks == stat->startTicks;
        if (m_previousUptime) {
            // A process new since the last sample did all its work within the span, as top counts it.
            const double span = *now - *m_previousUptime;
            if (span > 0)
                share = double(stat->ticks - (known ? before->ticks : 0)) / hz / span * 100.0;
        } else {
            // The first sample: the share over its life so far, a life of at least a second, so that a
            // process a few milliseconds old does not read as a full processor.
            const double life = std::max(*now - double(stat->startTicks) / hz, 1.0);
            share = double(stat->ticks) / hz / life * 100.0;
        }
        rows.push_back({*stat, std::max(share, 0.0)});
    }
    m_previous = std::move(seen);
    m_previousUptime = now;

    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.share != b.share ? a.share > b.share : a.stat.pid < b.stat.pid;
    });
    QString out;
    for (const Row& row : rows)
        out += QStringLiteral("%1 %2 %3 %4\n")
                   .arg(row.stat.pid)
                   .arg(cformat("%.1f", row.share))
                   .arg(qint64(double(row.stat.rssPages) * pageKiB))
                   .arg(row.stat.comm);
    return {out, true};
}

} // namespace ProcessSampler
