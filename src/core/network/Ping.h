#pragma once
// One echo request to a host through the system's ping, shared by the widgets that show whether hosts
// answer (the network map, the ping grid, the pulse), and the default gateway's address for the host
// list entry "gateway".
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Ping {

// The system's ping; iputils' ping takes IPv4 and IPv6 addresses alike.
inline const QStringList toolPaths{QStringLiteral("/usr/bin/ping"), QStringLiteral("/bin/ping")};

// "-n", "-c", "1", "-W", the wait in seconds (at least 1, "1.5" for 1500 ms), the host.
QStringList args(const QString& host, int waitMs);
// How long the run may take before it is ended: the wait plus 2 s, or plus 1 s for an IPv6 address.
double timeout(const QString& host, int waitMs);
// The milliseconds of the first "time=" value in ping's output; none without one.
std::optional<double> replyTime(const QString& out);

// Whether ping can be asked about `host`: a safe argument that is a name or an address, IPv6 included,
// but no "user@" and no ":port" (ping has no port; "host:0" or "10.0.0.1:70000" would never answer).
// The host lists' forms check with it too.
bool isPingable(const QString& host);

using Done = std::function<void(std::optional<double>)>;

// The reply time, or none when the host is not pingable, ping is missing or fails, or no time
// came back. `done` runs later on the calling thread while `context` lives, never from inside the call.
void once(const QString& host, int waitMs, QObject* context, Done done);
// The same through the ping at `tool`.
void probe(const QString& tool, const QString& host, int waitMs, QObject* context, Done done);

// The default route's gateway in /proc/net/route text, as a dotted address; the first default route
// through a gateway wins.
std::optional<QString> gatewayFrom(const QString& routeTable);
inline const QString routeTablePath = QStringLiteral("/proc/net/route");
// The table read off the main thread; `done` runs later on the calling thread while `context` lives.
void gateway(QObject* context, std::function<void(std::optional<QString>)> done,
             const QString& routeTable = routeTablePath);

} // namespace Ping
