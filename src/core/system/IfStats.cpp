#include "core/system/IfStats.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace IfStats {

QMap<QString, QString> addresses()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    QMap<QString, QString> result = addresses(list);
    freeifaddrs(list);
    return result;
}

QMap<QString, QString> addresses(const ifaddrs* list)
{
    constexpr unsigned upAndRunning = IFF_UP | IFF_RUNNING;
    QMap<QString, QString> result;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Interfaces without an address (some tunnels, interfaces being torn down) have a null ifa_addr.
        if (!entry->ifa_name || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & upAndRunning) != upAndRunning)
            continue;
        char host[NI_MAXHOST] = {};
        if (getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        const QString name = QString::fromUtf8(entry->ifa_name);
        if (!result.contains(name))
            result.insert(name, QString::fromUtf8(host));
    }
    return result;
}

} // namespace IfStats
