#include "core/system/PortWatch.h"

#include "core/base/Run.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace PortWatch {

namespace {

QStringList fields(const QString& line)
{
    return line.split(u' ', Qt::SkipEmptyParts);
}

QString firstLine(const QString& text)
{
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return {};
}

PortList unavailable(const Output& run, const QString& tool)
{
    PortList list;
    if (run.timedOut)
        list.problem = tool + QStringLiteral(" timed out");
    else if (const QString line = firstLine(run.out); !line.isEmpty())
        list.problem = line;
    else
        list.problem = tool + QStringLiteral(" failed");
    return list;
}

} // namespace

Command lsofCommand(const QString& path)
{
    return {Tool::lsof, path, {QStringLiteral("-nP"), QStringLiteral("-iTCP"), QStringLiteral("-sTCP:LISTEN")}, 6};
}

Command ssCommand(const QString& path)
{
    return {Tool::ss, path, {QStringLiteral("-Hltnp")}, 6};
}

std::optional<Command> command()
{
    if (const auto lsof = Run::which({QStringLiteral("/usr/bin/lsof"), QStringLiteral("/usr/sbin/lsof")}))
        return lsofCommand(*lsof);
    if (const auto ss =
            Run::which({QStringLiteral("/usr/bin/ss"), QStringLiteral("/bin/ss"), QStringLiteral("/usr/sbin/ss")}))
        return ssCommand(*ss);
    return std::nullopt;
}

QList<PortRow> finish(const QList<PortRow>& rows)
{
    QList<PortRow> kept;
    QSet<QString> seen;
    for (const PortRow& row : rows) {
        const QString key = row.port + row.proc;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << row;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const PortRow& a, const PortRow& b) {
        return QStringView(a.port).compare(QStringView(b.port), Qt::CaseSensitive) < 0;
    });
    return kept;
}

PortList fromLsof(const Output& run)
{
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (fields(lines[i]).value(0) == u"COMMAND") {
            header = i;
            break;
        }
    }
    if (header < 0) {
        // lsof exits 1 without a word when nothing listens.
        if (!run.timedOut && run.out.trimmed().isEmpty())
            return {true, {}, {}};
        return unavailable(run, QStringLiteral("lsof"));
    }
    QList<PortRow> rows;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        const QStringList f = fields(lines[i]);
        if (f.size() < 10)
            continue;
        rows << PortRow{f[f.size() - 2], f[0], f[1]};
    }
    return {true, finish(rows), {}};
}

QString lsofAddress(const QString& ssAddress)
{
    const qsizetype colon = ssAddress.lastIndexOf(u':');
    if (colon < 0)
        return ssAddress;
    QString host = ssAddress.left(colon);
    const QString port = ssAddress.mid(colon + 1);
    const bool bracketed = host.startsWith(u'[') && host.endsWith(u']');
    if (bracketed)
        host = host.mid(1, host.size() - 2);
    if (const qsizetype scope = host.indexOf(u'%'); scope >= 0)
        host.truncate(scope);
    if (host == u"*" || host == u"0.0.0.0" || host == u"::")
        return QStringLiteral("*:") + port;
    return (bracketed ? u'[' + host + u']' : host) + u':' + port;
}

PortList fromSs(const Output& run)
{
    if (!run.ok || run.timedOut)
        return unavailable(run, QStringLiteral("ss"));
    static const QRegularExpression user(QStringLiteral(R"re(users:\(\("((?:[^"\\]|\\.)*)",pid=(\d+))re"));
    QList<PortRow> rows;
    for (const QString& line : run.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (f.size() < 6 || f[0] != u"LISTEN")
            continue;
        const auto match = user.match(line);
        if (!match.hasMatch())
            continue; // another user's socket: lsof would not list it either
        rows << PortRow{lsofAddress(f[3]), match.captured(1), match.captured(2)};
    }
    return {true, finish(rows), {}};
}

PortList parse(Tool tool, const Output& run)
{
    return tool == Tool::lsof ? fromLsof(run) : fromSs(run);
}

QString fit(const QString& text, int width)
{
    return text.size() >= width ? text.left(width) : text + QString(width - text.size(), u' ');
}

QString rowText(const PortRow& row)
{
    return fit(row.port, 18) + fit(row.proc, 16) + u' ' + row.pid;
}

} // namespace PortWatch
