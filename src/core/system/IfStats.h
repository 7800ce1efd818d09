#pragma once
// The interfaces' cumulative traffic counters and link speeds, and the IPv4 address of every interface
// that is up and running, each by interface name.
#include <QMap>
#include <QString>
#include <cstdint>

struct ifaddrs;

// One interface's counters; all but `baud` are cumulative since the interface came up.
struct IfCounters {
    std::uint64_t ibytes = 0;
    std::uint64_t obytes = 0;
    std::uint64_t ipk = 0;
    std::uint64_t opk = 0;
    std::uint64_t ierr = 0;
    std::uint64_t oerr = 0;
    std::uint64_t idrop = 0;
    std::uint64_t baud = 0; // link speed in bits per second; 0 when the interface reports none

    bool operator==(const IfCounters&) const = default;
};

namespace IfStats {

// The counters of /proc/net/dev under `root` ("/" on a real machine), with each link speed from
// sys/class/net/IF/speed (megabits; -1 or unreadable is none). Empty when the table cannot be read.
QMap<QString, IfCounters> read(const QString& root = QStringLiteral("/"));

// The same table without the link speeds: one file, for a reader that keeps the speeds it has read.
QMap<QString, IfCounters> counters(const QString& root = QStringLiteral("/"));

// One interface's link speed from sys/class/net/IF/speed under `root`, as read() gives it.
std::uint64_t linkSpeed(const QString& name, const QString& root = QStringLiteral("/"));

// The counters of a /proc/net/dev text without link speeds; lines of any other shape are skipped.
QMap<QString, IfCounters> parseDev(const QString& text);

// A speed file's text in bits per second: 0 for -1, blanks, junk or 0.
std::uint64_t parseSpeed(const QString& text);

// From getifaddrs(); empty when the call fails.
QMap<QString, QString> addresses();

// The rule over a list as getifaddrs() gives it: up and running, AF_INET, rendered numerically; the first
// IPv4 address of an interface wins; entries without an address or that cannot be rendered are skipped.
QMap<QString, QString> addresses(const ifaddrs* list);

} // namespace IfStats
