#include "core/network/Ping.h"

#include "core/base/Run.h"
#include "core/network/SSH.h"
#include "core/widgetkit/WidgetValidation.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <cmath>

namespace Ping {

QStringList args(const QString& host, int waitMs)
{
    // iputils' -W is in seconds and takes a fraction.
    const double seconds = std::max(1.0, waitMs / 1000.0);
    return {QStringLiteral("-n"), QStringLiteral("-c"),           QStringLiteral("1"),
            QStringLiteral("-W"), WidgetValidation::fmt(seconds), host};
}

double timeout(const QString& host, int waitMs)
{
    const double wait = std::max(1.0, waitMs / 1000.0);
    return wait + (host.contains(u':') ? 1.0 : 2.0);
}

std::optional<double> replyTime(const QString& out)
{
    static const QRegularExpression time(QStringLiteral(R"(time[=<]\s*([0-9.]+))"));
    const auto match = time.match(out);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double ms = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(ms) : std::nullopt;
}

bool isPingable(const QString& host)
{
    if (!isSafeHost(host) || host.contains(u'@'))
        return false;
    return !host.contains(u':') || QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
}

void probe(const QString& tool, const QString& host, int waitMs, QObject* context, Done done)
{
    if (!isPingable(host) || tool.isEmpty()) {
        // Always later, never from inside the call: callers chain one ping into the next.
        QMetaObject::invokeMethod(
            context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    // A reply line in the output of a failed run (a late duplicate, an error after it) is no reply.
    Run::capture(tool, args(host, waitMs), timeout(host, waitMs), context,
                 [done](const Run::Result& r) { done(r.ok ? replyTime(r.out) : std::nullopt); });
}

void once(const QString& host, int waitMs, QObject* context, Done done)
{
    probe(Run::which(toolPaths).value_or(QString()), host, waitMs, context, std::move(done));
}

std::optional<QString> gatewayFrom(const QString& routeTable)
{
    constexpr uint routeUp = 0x1;
    constexpr uint routeGateway = 0x2;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& line : routeTable.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(blanks, Qt::SkipEmptyParts);
        if (f.size() < 4 || f[1] != QLatin1String("00000000"))
            continue;
        bool flagsOk = false;
        bool addressOk = false;
        const uint flags = f[3].toUInt(&flagsOk, 16);
        const uint address = f[2].toUInt(&addressOk, 16);
        if (!flagsOk || !addressOk || f[2].size() != 8 ||
            (flags & (routeUp | routeGateway)) != (routeUp | routeGateway))
            continue;
        // The kernel prints the address in memory order: the first octet is the lowest byte.
        return QStringLiteral("%1.%2.%3.%4")
            .arg(address & 0xff)
            .arg((address >> 8) & 0xff)
            .arg((address >> 16) & 0xff)
            .arg((address >> 24) & 0xff);
    }
    return std::nullopt;
}

void gateway(QObject* context, std::function<void(std::optional<QString>)> done, const QString& routeTable)
{
    Run::offMain<std::optional<QString>>(
        context,
        [routeTable]() -> std::optional<QString> {
            QFile file(routeTable);
            if (!file.open(QIODevice::ReadOnly))
                return std::nullopt;
            // The table is a few lines per route; a bound keeps an odd file from filling memory.
            return gatewayFrom(QString::fromLatin1(file.read(1 << 20)));
        },
        std::move(done));
}

} // namespace Ping
