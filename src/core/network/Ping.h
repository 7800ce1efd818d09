#pragma once
// One echo request to a host through the system's ping, for widgets that show whether a device answers.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Ping {

// "-n", "-c", "1", "-W", whole seconds of the wait (at least 1), the host.
QStringList args(const QString& host, int waitMs);
// The milliseconds of the first "time=" value in ping's output; none without one.
std::optional<double> replyTime(const QString& out);

// The reply time, or none when the host is not a safe argument, ping is missing or fails, or no time
// came back. `done` runs later on the calling thread while `context` lives, never from inside the call.
void once(const QString& host, int waitMs, QObject* context, std::function<void(std::optional<double>)> done);

} // namespace Ping
