#include "core/system/IfStats.h"

#include "core/base/SmallFile.h"

#include <QDir>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace IfStats {

QMap<QString, IfCounters> parseDev(const QString& text)
{
    QMap<QString, IfCounters> result;
    for (QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString name = line.left(colon).trimmed().toString();
        const QList<QStringView> fields = line.mid(colon + 1).split(u' ', Qt::SkipEmptyParts);
        // Receive: bytes packets errs drop fifo frame compressed multicast; transmit: bytes packets errs …
        if (name.isEmpty() || fields.size() < 11)
            continue;
        std::uint64_t values[11] = {};
        bool ok = true;
        for (int i = 0; i < 11 && ok; ++i)
            values[i] = fields[i].toULongLong(&ok);
        if (!ok)
            continue;
        IfCounters c;
        c.ibytes = values[0];
        c.ipk = values[1];
        c.ierr = values[2];
        c.idrop = values[3];
        c.obytes = values[8];
        c.opk = values[9];
        c.oerr = values[10];
        result.insert(name, c);
    }
    return result;
}

std::uint64_t parseSpeed(const QString& text)
{
    bool ok = false;
    const qlonglong megabits = text.trimmed().toLongLong(&ok);
    // Far beyond any link: a value that would overflow is junk, not a speed.
    if (!ok || megabits <= 0 || megabits > 100'000'000)
        return 0;
    return std::uint64_t(megabits) * 1'000'000u;
}

QMap<QString, IfCounters> counters(const QString& root)
{
    return parseDev(SmallFile::text(QDir(root).filePath(QStringLiteral("proc/net/dev"))));
}

std::uint64_t linkSpeed(const QString& name, const QString& root)
{
    // A name that could climb out of the folder is not an interface name.
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.'))
        return 0;
    return parseSpeed(SmallFile::text(QDir(root).filePath(QStringLiteral("sys/class/net/%1/speed").arg(name))));
}

QMap<QString, IfCounters> read(const QString& root)
{
    QMap<QString, IfCounters> result = counters(root);
    for (auto it = result.begin(); it != result.end(); ++it)
        it->baud = linkSpeed(it.key(), root);
    return result;
}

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
