// Feeds arbitrary bytes to the readers of the machine's network tables: `ss -Htinp` output as the
// connection list reads it where the kernel's socket table cannot be read, /proc/net/route, /proc/net/dev
// and an interface's speed file. The first byte picks the reader (`s`, `r`, `d`, `e`); the rest is the
// table. None may crash or hang, and what each keeps follows its own rules.
#include "FuzzReaders.h"
#include "core/network/NetConnections.h"
#include "core/network/NetRoutes.h"
#include "core/system/IfStats.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

using FuzzReaders::require;
using FuzzReaders::text;

// One row per process, remote host and port, busiest first, never a row without a peer.
void connections(const QByteArray& bytes)
{
    const QMap<QString, QString> ifaceOf{{QStringLiteral("127.0.0.1"), QStringLiteral("lo")},
                                         {QStringLiteral("::1"), QStringLiteral("lo")}};
    const QList<NetConn> list = NetConnections::parse(text(bytes), ifaceOf);
    QSet<QString> ids;
    for (qsizetype i = 0; i < list.size(); ++i) {
        require(!list[i].remote.isEmpty());
        require(!ids.contains(list[i].id()));
        ids.insert(list[i].id());
        require(i == 0 || list[i - 1].bytes >= list[i].bytes);
        (void)NetConnections::stateName(list[i].state);
    }
    require(NetConnections::rank(list) == list);
}

// An interface with a router has a default route, so there is a primary one; every router is a dotted
// IPv4 address.
void routes(const QByteArray& bytes)
{
    const RouteTable table = NetRoutes::parse(text(bytes));
    require(table.routers.isEmpty() || !table.primary.isEmpty());
    for (auto it = table.routers.begin(); it != table.routers.end(); ++it) {
        require(!it.key().isEmpty());
        const QStringList parts = it->split(u'.');
        require(parts.size() == 4);
        for (const QString& part : parts) {
            bool ok = false;
            require(part.toUInt(&ok) <= 255 && ok);
        }
    }
}

void devices(const QByteArray& bytes)
{
    const QMap<QString, IfCounters> counters = IfStats::parseDev(text(bytes));
    for (auto it = counters.begin(); it != counters.end(); ++it) {
        require(!it.key().isEmpty());
        require(it->baud == 0); // no speeds in the table itself
    }
}

void speed(const QByteArray& bytes)
{
    // Megabits in the file: bits per second, a whole multiple of a million.
    require(IfStats::parseSpeed(text(bytes)) % 1000000 == 0);
}

const FuzzReaders::Reader readers[] = {
    {'s', connections},
    {'r', routes},
    {'d', devices},
    {'e', speed},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReaders::pick(readers, data, size);
    return 0;
}
