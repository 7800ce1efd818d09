/*
 * Decides whether a reported directory belongs to this machine and turns it into a path.
 * reportedPath() sends a bare absolute path straight to acceptable() and the rest to path(), which
 * checks the scheme, then the host through isLocal(), and only then decodes. Callers pass in the
 * local name, usually a gethostname() result, so the rules themselves read no system state.
 */
#include "core/shell/LocalCwd.h"

#include "core/base/Graphemes.h"
#include "core/base/StrictDecode.h"

#include <QStringList>
#include <unistd.h>

namespace LocalCwd {

namespace {

QStringList labels(const QString& name)
{
    return name.split(u'.', Qt::SkipEmptyParts);
}

bool holdsControlCharacter(const QString& text)
{
    for (const QChar ch : text)
        if (ch.unicode() < 32 || ch.unicode() == 127)
            return true;
    return false;
}

std::optional<QString> acceptable(const QString& path)
{
    if (!path.startsWith(u'/') || holdsControlCharacter(path) || Graphemes::count(path) > maxPathLength)
        return std::nullopt;
    return path;
}

} // namespace

QString hostName()
{
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer) != 0)
        return {};
    buffer[sizeof buffer - 1] = '\0'; // a truncated name need not be terminated
    return QString::fromUtf8(buffer);
}

bool isLocal(const QString& host, const QString& localHostName)
{
    const QString remote = host.toLower();
    if (remote.isEmpty() || remote == u"localhost" || remote == u"127.0.0.1" || remote == u"::1")
        return true;
    const QString local = localHostName.toLower();
    // With the local name unknown, only the loopback forms and the empty host above count as
    // local.
    if (local.isEmpty())
        return false;
    if (remote == local)
        return true;

    // Names made only of dots have no labels; two of them give equal empty lists, which must not
    // count as a match.
    const QStringList remoteLabels = labels(remote);
    const QStringList localLabels = labels(local);
    if (remoteLabels == localLabels) // differs only in empty labels, e.g. a trailing dot
        return !remoteLabels.isEmpty();
    // A bare name stands for this machine in any domain; two qualified names that differ are two hosts.
    const bool remoteQualified = remoteLabels.size() > 1;
    const bool localQualified = localLabels.size() > 1;
    if (remoteQualified && localQualified)
        return false;
    // "mac" and "mac.local" both come down to "mac". The whole text stands in when there are no
    // labels, since first() needs a non-empty list.
    const QString remoteFirst = remoteLabels.isEmpty() ? remote : remoteLabels.first();
    const QString localFirst = localLabels.isEmpty() ? local : localLabels.first();
    return remoteFirst == localFirst;
}

std::optional<QString> path(const QString& osc7Payload, const QString& localHostName)
{
    static const QString scheme = QStringLiteral("file://");
    if (!osc7Payload.startsWith(scheme))
        return std::nullopt;
    const QString rest = osc7Payload.mid(scheme.size());
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    if (!isLocal(rest.left(slash), localHostName))
        return std::nullopt;

    const QString raw = rest.mid(slash);
    // Limits are checked after decoding, so "%0A" is caught as a line feed. Text that does not
    // decode is taken as it stands.
    return acceptable(StrictDecode::percent(raw).value_or(raw));
}

std::optional<QString> reportedPath(const QString& report, const QString& localHostName)
{
    if (report.startsWith(u'/'))
        return acceptable(report);
    return path(report, localHostName);
}

} // namespace LocalCwd
