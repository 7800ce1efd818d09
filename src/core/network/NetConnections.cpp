#include "core/network/NetConnections.h"

#include "core/base/Run.h"
#include "core/system/IfStats.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

struct Endpoint {
    QString host;
    QString port;
    QString scope; // the interface named after "%", if any
};

// "10.0.0.5:443", "[fe80::1%eth0]:22", "10.0.0.5%eth0:22", "*:*".
std::optional<Endpoint> endpoint(QStringView text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0 || colon + 1 >= text.size())
        return std::nullopt;
    QStringView host = text.left(colon);
    Endpoint e;
    e.port = text.mid(colon + 1).toString();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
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
    if (at < 0 || (at > 0 && !details.at(at - 1).isSpace()))
        return 0;
    const QRegularExpressionMatch m = number.match(QStringView(details).mid(at + name.size() + 1));
    bool ok = false;
    const std::uint64_t value = m.hasMatch() ? m.captured().toULongLong(&ok) : 0;
    return ok ? value : 0;
}

} // namespace

namespace NetConnections {

QStringList arguments()
{
    return {QStringLiteral("-Htinp")};
}

QString stateName(const QString& ssState)
{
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
            c.app = m.captured(1);
            bool ok = false;
            const int pid = m.captured(2).toInt(&ok);
            c.pid = ok ? pid : 0;
        }
        if (local)
            c.iface = !local->scope.isEmpty() ? local->scope : ifaceOf.value(local->host);
        c.remote = peer->host;
        c.port = peer->port;
        c.state = state;
        list.append(c);
        open = true;
    }
    return rank(list);
}

QList<NetConn> rank(QList<NetConn> list)
{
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

void poll(QObject* context, std::function<void(QList<NetConn>)> done)
{
    Run::offMain<QList<NetConn>>(
        context,
        [] {
            const std::optional<QString> ss = Run::which({QStringLiteral("/usr/bin/ss"), QStringLiteral("/bin/ss")});
            if (!ss)
                return QList<NetConn>{};
            const Run::Result r = Run::captureBlocking(*ss, arguments(), std::nullopt, timeout);
            // A tool stopped at its time-out still left what it wrote; error text parses to nothing.
            QMap<QString, QString> ifaceOf;
            const QMap<QString, QString> addresses = IfStats::addresses();
            for (auto a = addresses.cbegin(); a != addresses.cend(); ++a)
                ifaceOf.insert(a.value(), a.key());
            return parse(r.out, ifaceOf);
        },
        std::move(done));
}

} // namespace NetConnections
