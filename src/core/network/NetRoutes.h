#pragma once
// Which interface carries the default route, the router of each interface, and what kind of link each
// interface is: read from /proc/net/route and /sys/class/net under a root folder ("/" on a real
// machine), so tests hand in trees of their own.
#include "core/network/NetIface.h"

#include <QMap>
#include <QString>

struct RouteTable {
    QString primary;                // the default route's interface; empty when there is none
    QMap<QString, QString> routers; // interface -> dotted IPv4 router of its default route

    bool operator==(const RouteTable&) const = default;
};

namespace NetRoutes {

// The default routes of a /proc/net/route text: the one with the lowest metric (the first listed on a
// tie) names the primary interface; each interface's own lowest-metric default route names its router.
// Routes that are down, not default or of another shape are passed over.
RouteTable parse(const QString& procNetRoute);
RouteTable read(const QString& root = QStringLiteral("/"));

// Interfaces with a radio (a wireless folder or a phy80211 link) are Wi-Fi; Ethernet-type interfaces with
// a device behind them are Ethernet; bridges, veths, tunnels and loopback are not recorded.
QMap<QString, NetIface::Kind> kinds(const QString& root = QStringLiteral("/"));

} // namespace NetRoutes
