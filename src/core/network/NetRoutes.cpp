/*
 * Turns the kernel's routing text and its interface folders into small lookup tables. read() loads
 * the text under a root folder and hands it to parse(), which touches no file itself; kinds()
 * walks the interface folders separately and shares no state with them. An entry that does not fit
 * is skipped without a report, so a text with no usable default route gives an empty table.
 */
#include "core/network/NetRoutes.h"

#include "core/base/SmallFile.h"

#include <QDir>
#include <QFileInfo>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace {

constexpr unsigned routeUp = 0x1;      // RTF_UP
constexpr unsigned routeGateway = 0x2; // RTF_GATEWAY
// The kernel writes each address as its 32-bit value in host order, so the bytes go back as they were.
QString dotted(quint32 value)
{
    // On a little-endian machine the text 0100000A is read as 0x0100000A, lies in memory as 0A 00
    // 00 01 and comes out as 10.0.0.1.
    in_addr address{};
    std::memcpy(&address, &value, sizeof value);
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

} // namespace

namespace NetRoutes {

RouteTable parse(const QString& procNetRoute)
{
    RouteTable table;
    qulonglong primaryMetric = 0;
    QMap<QString, qulonglong> routerMetric;
    for (QStringView line : QStringView(procNetRoute).split(u'\n')) {
        const QList<QStringView> f = line.split(u'\t', Qt::SkipEmptyParts);
        // Iface Destination Gateway Flags RefCnt Use Metric Mask …
        if (f.size() < 8)
            continue;
        bool ok[5] = {};
        const quint32 destination = f[1].trimmed().toUInt(&ok[0], 16);
        const quint32 gateway = f[2].trimmed().toUInt(&ok[1], 16);
        const unsigned flags = f[3].trimmed().toUInt(&ok[2], 16);
        const qulonglong metric = f[6].trimmed().toULongLong(&ok[3]);
        const quint32 mask = f[7].trimmed().toUInt(&ok[4], 16);
        if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]) || destination != 0 || mask != 0 || !(flags & routeUp))
            continue;
        const QString name = f[0].trimmed().toString();
        if (name.isEmpty())
            continue;
        // The empty-name test lets the first route in, since no metric is below the starting 0.
        if (table.primary.isEmpty() || metric < primaryMetric) {
            table.primary = name;
            primaryMetric = metric;
        }
        // Kept apart from the primary choice: with eth0 at metric 100 and wlan0 at 600, eth0 is
        // primary but both get a router.
        if ((flags & routeGateway) && gateway != 0 && (!routerMetric.contains(name) || metric < routerMetric[name])) {
            const QString router = dotted(gateway);
            if (router.isEmpty())
                continue;
            table.routers.insert(name, router);
            routerMetric.insert(name, metric);
        }
    }
    return table;
}

RouteTable read(const QString& root)
{
    return parse(SmallFile::text(QDir(root).filePath(QStringLiteral("proc/net/route"))));
}

QMap<QString, NetIface::Kind> kinds(const QString& root)
{
    QMap<QString, NetIface::Kind> result;
    const QDir net(QDir(root).filePath(QStringLiteral("sys/class/net")));
    for (const QString& name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QDir iface(net.filePath(name));
        // Tested before the Ethernet type, because Wi-Fi interfaces commonly report type 1 and
        // have a device as well.
        if (QFileInfo(iface.filePath(QStringLiteral("wireless"))).isDir() ||
            QFileInfo::exists(iface.filePath(QStringLiteral("phy80211"))))
            result.insert(name, NetIface::Kind::wifi);
        else if (SmallFile::text(iface.filePath(QStringLiteral("type"))).trimmed() == u"1" &&
                 QFileInfo::exists(iface.filePath(QStringLiteral("device"))))
            result.insert(name, NetIface::Kind::ethernet);
    }
    return result;
}

} // namespace NetRoutes
