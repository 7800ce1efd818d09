/*
 * Turns the machine's TCP sockets into rows ranked by traffic. poll() works off the main thread:
 * it inverts the interface address map, then passes the kernel's socket table to fromSockets() or,
 * when that cannot be read, the tool's text to parse(). Both paths drop listeners and give states
 * the same names. They differ in when owners are known: the tool's lines carry them, so parse()
 * ranks last, while fromSockets() ranks first and then asks only for the owners of the leading
 * sockets.
 */
#include "core/network/NetConnections.h"

#include "core/base/OutsideText.h"
#include "core/base/Run.h"
#include "core/system/IfStats.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace {

struct Endpoint {
    QString host;
    QString port;
    QString scope; // the interface named after "%", if any
};

// "10.0.0.5:443", "[fe80::1%eth0]:22", "10.0.0.5%eth0:22", "*:*".
std::optional<Endpoint> endpoint(QStringView text)
{
    // The last colon splits, since an IPv6 host has colons of its own: "[fe80::1%eth0]:22" gives
    // port "22". A colon in first or last place would leave the host or the port empty, so it is
    // refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0 || colon + 1 >= text.size())
        return std::nullopt;
    QStringView host = text.left(colon);
    Endpoint e;
    e.port = text.mid(colon + 1).toString();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    // The brackets are off by now, so the scope of "[fe80::1%eth0]:22" is "eth0" without a
    // trailing bracket, and the host is "fe80::1".
    if (const qsizetype percent = host.indexOf(u'%'); percent >= 0) {
        e.scope = host.mid(percent + 1).toString();
        host = host.left(percent);
    }
    if (host.isEmpty())
        return std::nullopt;
    e.host = host.toString();
    return e;
}

std::uint64_t counter(const QString& details, const QString& name)
{
    static const QRegularExpression number(QStringLiteral("^\\d+"));
    const qsizetype at = details.indexOf(name + u':');
    // The name has to begin the line or follow a space; inside a longer word it counts as absent.
    // "bytes_sent:1200 " reads as 1200; a missing number, or one too large for 64 bits, reads as
    // 0.
    if (at < 0 || (at > 0 && !details.at(at - 1).isSpace()))
        return 0;
    const QRegularExpressionMatch m = number.match(QStringView(details).mid(at + name.size() + 1));
    bool ok = false;
    const std::uint64_t value = m.hasMatch() ? m.captured().toULongLong(&ok) : 0;
    return ok ? value : 0;
}

// A process names itself: its name is shown cleaned, and one that cleans to nothing still shows a row.
QString appName(const QString& raw)
{
    const QString name = OutsideText::clean(raw);
    return name.isEmpty() ? QStringLiteral("?") : name;
}

} // namespace

namespace NetConnections {

QStringList arguments()
{
    // No header, TCP only, the details line, numeric addresses and ports, processes. parse() needs
    // each: it has no rule for a header, takes its counters from the details line, and looks up
    // local addresses in `ifaceOf` as numbers.
    return {QStringLiteral("-Htinp")};
}

QString stateName(const QString& ssState)
{
    // Keep these names equal to those of the overload for kernel states, so a list reads the same
    // from either source. parse() also compares with "Listen" to drop listeners.
    static const QMap<QString, QString> names{
        {QStringLiteral("ESTAB"), QStringLiteral("Established")},
        {QStringLiteral("SYN-SENT"), QStringLiteral("SynSent")},
        {QStringLiteral("SYN-RECV"), QStringLiteral("SynReceived")},
        {QStringLiteral("FIN-WAIT-1"), QStringLiteral("FinWait1")},
        {QStringLiteral("FIN-WAIT-2"), QStringLiteral("FinWait2")},
        {QStringLiteral("TIME-WAIT"), QStringLiteral("TimeWait")},
        {QStringLiteral("CLOSE"), QStringLiteral("Closed")},
        {QStringLiteral("UNCONN"), QStringLiteral("Closed")},
        {QStringLiteral("CLOSE-WAIT"), QStringLiteral("CloseWait")},
        {QStringLiteral("LAST-ACK"), QStringLiteral("LastAck")},
        {QStringLiteral("LISTEN"), QStringLiteral("Listen")},
        {QStringLiteral("CLOSING"), QStringLiteral("Closing")},
    };
    return names.value(ssState, ssState);
}

QList<NetConn> parse(const QString& text, const QMap<QString, QString>& ifaceOf)
{
    // Takes the first process only: users:(("sshd",pid=812,fd=3)) gives "sshd" and "812". The pid
    // part may be missing; the row then keeps its name with pid 0.
    static const QRegularExpression process(QStringLiteral("users:\\(\\(\"(.*?)\"(?:,pid=([^,)]*))?"));
    QList<NetConn> list;
    bool open = false; // the last socket line was kept, so its details line belongs to it
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.front().isSpace()) {
            if (open) {
                // Bytes the peer acknowledged are sent; bytes_sent counts retransmissions too.
                const std::uint64_t in = counter(line, QStringLiteral("bytes_received"));
                const std::uint64_t out = counter(line, QStringLiteral("bytes_sent"));
                list.back().bytes = in + out; // wraps on overflow
            }
            open = false;
            continue;
        }
        // Cleared before any of the skips below; otherwise the details of a dropped socket would
        // overwrite the bytes of the row kept before it.
        open = false;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // State Recv-Q Send-Q Local Peer [Process]
        if (f.size() < 5)
            continue;
        const QString state = stateName(f[0]);
        if (state == u"Listen" || f[4].startsWith(u'*'))
            continue;
        const std::optional<Endpoint> local = endpoint(f[3]);
        const std::optional<Endpoint> peer = endpoint(f[4]);
        if (!peer)
            continue;
        NetConn c;
        if (const QRegularExpressionMatch m = process.match(line); m.hasMatch()) {
            c.app = appName(m.captured(1));
            bool ok = false;
            const int pid = m.captured(2).toInt(&ok);
            c.pid = ok ? pid : 0;
        }
        // An unreadable local endpoint only leaves the interface empty, whereas an unreadable peer
        // drops the row. A scope in the endpoint wins over the address map.
        if (local)
            c.iface = !local->scope.isEmpty() ? local->scope : ifaceOf.value(local->host);
        c.remote = peer->host;
        c.port = peer->port;
        c.state = state;
        list.append(c);
        open = true;
    }
    // Ranking has to wait for the whole text, because a row's bytes arrive on the line after it.
    return rank(list);
}

QList<NetConn> rank(QList<NetConn> list)
{
    // Sorting comes before dropping repeats, so the busiest row of an identity survives. Counts
    // are not added up: rows of 900 and 300 bytes with one id leave a single row of 900.
    std::stable_sort(list.begin(), list.end(), [](const NetConn& a, const NetConn& b) { return a.bytes > b.bytes; });
    QList<NetConn> kept;
    QSet<QString> seen;
    for (NetConn& c : list) {
        const QString id = c.id();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        kept.append(std::move(c));
    }
    return kept;
}

QString stateName(TcpSockets::State state)
{
    switch (state) {
    case TcpSockets::established:
        return QStringLiteral("Established");
    case TcpSockets::synSent:
        return QStringLiteral("SynSent");
    case TcpSockets::synReceived:
    case TcpSockets::newSynReceived:
        return QStringLiteral("SynReceived");
    case TcpSockets::finWait1:
        return QStringLiteral("FinWait1");
    case TcpSockets::finWait2:
        return QStringLiteral("FinWait2");
    case TcpSockets::timeWait:
        return QStringLiteral("TimeWait");
    case TcpSockets::closed:
        return QStringLiteral("Closed");
    case TcpSockets::closeWait:
        return QStringLiteral("CloseWait");
    case TcpSockets::lastAck:
        return QStringLiteral("LastAck");
    case TcpSockets::listen:
        return QStringLiteral("Listen");
    case TcpSockets::closing:
        return QStringLiteral("Closing");
    }
    // Reached only by a value outside the cases above, which is shown as its number.
    return QString::number(int(state));
}

QList<NetConn> fromSockets(const std::vector<TcpSockets::Socket>& sockets, const QMap<QString, QString>& ifaceOf,
                           int rows, const OwnerLookUp& ownersOf)
{
    QList<NetConn> list;
    std::vector<std::uint64_t> inodes;
    for (const TcpSockets::Socket& s : sockets) {
        if (s.state == TcpSockets::listen || s.remotePort == 0 || s.remoteHost.isEmpty())
            continue;
        NetConn c;
        c.iface = !s.boundTo.isEmpty() ? s.boundTo : ifaceOf.value(s.localHost);
        c.remote = s.remoteHost;
        c.port = QString::number(s.remotePort);
        c.state = stateName(s.state);
        c.bytes = s.bytesReceived + s.bytesSent; // wraps on overflow
        list.append(c);
        inodes.push_back(s.inode);
    }
    // Indices are sorted rather than the rows, so that inodes[i] still belongs to list[i].
    std::vector<qsizetype> order(std::size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return list[a].bytes > list[b].bytes; });

    const auto hostAndPort = [](const NetConn& c) { return c.remote + u'|' + c.port; };
    // Whatever owners the busiest sockets have, the first `rows` rows are among the sockets that reach
    // `rows` hosts and ports: each of those brings at least one row.
    std::size_t mapped = 0;
    if (rows > 0 && ownersOf) {
        QSet<QString> reached;
        QSet<std::uint64_t> wanted;
        // With `rows` 2 and sockets to A (900 bytes), A (800), B (700) and C (50), the loop stops
        // after B: `mapped` is 3 and C gets no owner look-up. A socket with inode 0 still counts
        // toward the hosts reached but is not asked for.
        while (mapped < order.size() && reached.size() < rows) {
            const qsizetype i = order[mapped++];
            reached.insert(hostAndPort(list[i]));
            if (inodes[std::size_t(i)] != 0)
                wanted.insert(inodes[std::size_t(i)]);
        }
        const QHash<std::uint64_t, TcpSockets::Owner> owners = ownersOf(wanted);
        for (std::size_t k = 0; k < mapped; ++k) {
            const qsizetype i = order[k];
            const auto owner = owners.constFind(inodes[std::size_t(i)]);
            if (inodes[std::size_t(i)] == 0 || owner == owners.cend())
                continue;
            list[i].app = appName(owner->name);
            list[i].pid = owner->pid;
        }
    }

    QList<NetConn> kept;
    QSet<QString> seen;
    QSet<QString> hostsKept;
    for (std::size_t k = 0; k < order.size(); ++k) {
        NetConn& c = list[order[k]];
        const QString host = hostAndPort(c);
        // Looked-up sockets skip this test, so two processes talking to one host and port keep a
        // row each. Past `mapped`, a host and port already listed adds nothing, and a new one gets
        // a single "?" row.
        if (k >= mapped && hostsKept.contains(host))
            continue; // no owner looked up: taken for one of the rows already there
        const QString id = c.id();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        hostsKept.insert(host);
        kept.append(std::move(c));
    }
    return kept;
}

void poll(QObject* context, int rows, std::function<void(QList<NetConn>)> done,
          std::shared_ptr<TcpSockets::OwnerCache> owners)
{
    Run::offMain<QList<NetConn>>(
        context,
        [rows, owners = std::move(owners)] {
            QMap<QString, QString> ifaceOf;
            const QMap<QString, QString> addresses = IfStats::addresses();
            // If two interfaces share an address, the one whose name sorts last wins.
            for (auto a = addresses.cbegin(); a != addresses.cend(); ++a)
                ifaceOf.insert(a.value(), a.key());
            // A table that was read but is empty counts as success and does not start the tool.
            if (const std::optional<std::vector<TcpSockets::Socket>> sockets = TcpSockets::read()) {
                if (!owners)
                    return fromSockets(*sockets, ifaceOf, rows,
                                       [](const QSet<std::uint64_t>& inodes) { return TcpSockets::owners(inodes); });
                // Holds the inodes of the whole table, listeners included, not just those whose
                // owners are wanted. The look-up may capture it by reference because fromSockets()
                // calls it before returning.
                QSet<std::uint64_t> present;
                for (const TcpSockets::Socket& s : *sockets)
                    present.insert(s.inode);
                return fromSockets(*sockets, ifaceOf, rows,
                                   [&](const QSet<std::uint64_t>& inodes) { return owners->owners(inodes, present); });
            }
            const std::optional<QString> ss = Run::which({QStringLiteral("/usr/bin/ss"), QStringLiteral("/bin/ss")});
            if (!ss)
                return QList<NetConn>{};
            const Run::Result r = Run::captureBlocking(*ss, arguments(), std::nullopt, timeout);
            // A tool stopped at its time-out still left what it wrote; error text parses to nothing.
            return parse(r.out, ifaceOf);
        },
        std::move(done));
}

} // namespace NetConnections
