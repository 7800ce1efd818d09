#include "core/network/Ping.h"

#include "core/network/SSH.h"
#include "core/shell/Run.h"

#include <QRegularExpression>
#include <cmath>

namespace Ping {

QStringList args(const QString& host, int waitMs)
{
    const int seconds = std::max(1, int(std::ceil(waitMs / 1000.0)));
    return {QStringLiteral("-n"), QStringLiteral("-c"),     QStringLiteral("1"),
            QStringLiteral("-W"), QString::number(seconds), host};
}

std::optional<double> replyTime(const QString& out)
{
    static const QRegularExpression time(QStringLiteral(R"(time[=<]\s*([0-9]+(?:\.[0-9]+)?))"));
    const auto match = time.match(out);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double ms = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(ms) : std::nullopt;
}

void once(const QString& host, int waitMs, QObject* context, std::function<void(std::optional<double>)> done)
{
    const auto ping = Run::which({QStringLiteral("/usr/bin/ping"), QStringLiteral("/bin/ping")});
    if (!isSafeHost(host) || !ping) {
        // Always later, never from inside the call: callers chain one ping into the next.
        QMetaObject::invokeMethod(
            context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    const double timeout = std::max(1, int(std::ceil(waitMs / 1000.0))) + 2.0;
    Run::capture(*ping, args(host, waitMs), timeout, context,
                 [done](const Run::Result& r) { done(r.ok ? replyTime(r.out) : std::nullopt); });
}

} // namespace Ping
