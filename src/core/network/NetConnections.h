#pragma once
// The machine's TCP connections with their processes and traffic. They come from the kernel's socket
// table, read in-process (TcpSockets), with the owning processes looked up only for the rows a list
// shows: a scan of every process's descriptors costs far more than the table. Where the table cannot be
// read, from `ss -Htinp` (iproute2): one line per socket (state, queues, local and peer endpoints, the
// owning processes) followed by an indented line of TCP details that carries the byte counters. Lists are
// ranked busiest first, one row per process, remote host and port.
#include "core/network/NetIface.h"
#include "platform/TcpSockets.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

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

// The state names of the connection list for the kernel's states.
QString stateName(TcpSockets::State state);

using OwnerLookUp = std::function<QHash<std::uint64_t, TcpSockets::Owner>(const QSet<std::uint64_t>& inodes)>;

// The connections of the socket table, ranked as rank() does, the owners of only the first `rows` rows
// looked up: `ownersOf` is asked once, for the sockets that can make those rows (the busiest, until they
// reach `rows` remote hosts and ports), or not at all when `rows` is 0. The other rows carry no process
// ("?", pid 0) and stand for every socket to their host and port that no earlier row owns. Listening
// sockets and sockets without a peer are left out; `ifaceOf` as for parse().
QList<NetConn> fromSockets(const std::vector<TcpSockets::Socket>& sockets, const QMap<QString, QString>& ifaceOf,
                           int rows, const OwnerLookUp& ownersOf);

// Reads the table off the main thread (else runs the tool) with the owners of the first `rows` rows;
// `done` gets the list on the calling thread while `context` lives (empty when neither works). With
// `owners`, a socket's owner found by one poll is not searched for again by the next.
void poll(QObject* context, int rows, std::function<void(QList<NetConn>)> done,
          std::shared_ptr<TcpSockets::OwnerCache> owners = {});

} // namespace NetConnections
