#pragma once
// The IPv4 address of every interface that is up and running, by interface name.
#include <QMap>
#include <QString>

struct ifaddrs;

namespace IfStats {

// From getifaddrs(); empty when the call fails.
QMap<QString, QString> addresses();

// The rule over a list as getifaddrs() gives it: up and running, AF_INET, rendered numerically; the first
// IPv4 address of an interface wins; entries without an address or that cannot be rendered are skipped.
QMap<QString, QString> addresses(const ifaddrs* list);

} // namespace IfStats
