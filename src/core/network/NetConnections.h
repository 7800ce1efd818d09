#pragma once
// The machine's TCP connections with their processes and traffic, from `ss -Htinp` (iproute2): one line
// per socket (state, queues, local and peer endpoints, the owning processes) followed by an indented line
// of TCP details that carries the byte counters. Lists are ranked busiest first, one row per process,
// remote host and port.
#include "core/network/NetIface.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

namespace NetConnections {

inline constexpr double timeout = 5.0; // seconds before the tool is stopped

QStringList arguments();

// The state names of the connection list ("Established", "SynSent", "TimeWait", …) for ss's own
// ("ESTAB", "SYN-SENT", "TIME-WAIT", …); an unknown name stays as it is.
QString stateName(const QString& ssState);

// The connections of the tool's output. `ifaceOf` gives the interface of a local address when the
// endpoint names none. Sockets without a peer and listening sockets are left out; malformed lines are
// skipped; byte counters that do not read count as 0. Ranked as rank() does.
QList<NetConn> parse(const QString& text, const QMap<QString, QString>& ifaceOf = {});

// Busiest first (a stable sort, so equal counts keep their order), then only the first row of each
// identity.
QList<NetConn> rank(QList<NetConn> list);

// Runs the tool off the main thread; `done` gets the list on the calling thread while `context` lives
// (empty when the tool is missing, fails or is stopped).
void poll(QObject* context, std::function<void(QList<NetConn>)> done);

} // namespace NetConnections
