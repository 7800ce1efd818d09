/*
 * Checks how a getifaddrs() list is reduced to a map from interface name to IPv4 text. A
 * hand-built linked list covers the selection rules, a null head covers the empty list, and the
 * call without arguments runs against the machine's real interfaces. The built list owns its
 * nodes, names and socket addresses and hands out plain pointers into them, so it must outlive the
 * call that walks it.
 */
#include "core/system/IfStats.h"

#include <arpa/inet.h>
#include <deque>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

// A getifaddrs()-shaped list built from rows, kept alive as long as the object.
class FakeInterfaceList {
public:
    struct Row {
        const char* name;
        unsigned flags;
        int family; // AF_INET, AF_INET6, or 0 for an entry without an address
        const char* address;
    };

    explicit FakeInterfaceList(const std::vector<Row>& rows)
    {
        ifaddrs* previous = nullptr;
        for (const Row& row : rows) {
            ifaddrs& entry = m_entries.emplace_back();
            // Zeroing leaves ifa_next and ifa_addr null. The last node therefore ends the list,
            // and a row with family 0 is left as an entry without an address.
            entry = {};
            m_names.emplace_back(row.name);
            entry.ifa_name = m_names.back().data();
            entry.ifa_flags = row.flags;
            if (row.family != 0) {
                sockaddr_storage& storage = m_addresses.emplace_back();
                storage = {};
                storage.ss_family = sa_family_t(row.family);
                if (row.family == AF_INET)
                    inet_pton(AF_INET, row.address, &reinterpret_cast<sockaddr_in&>(storage).sin_addr);
                else
                    inet_pton(AF_INET6, row.address, &reinterpret_cast<sockaddr_in6&>(storage).sin6_addr);
                entry.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
            }
            // Nodes are chained in row order, which matters because the first IPv4 row of an
            // interface is the one expected to win.
            if (previous)
                previous->ifa_next = &entry;
            previous = &entry;
        }
    }

    const ifaddrs* head() const { return m_entries.empty() ? nullptr : &m_entries.front(); }

private:
    std::deque<ifaddrs> m_entries; // deques keep addresses stable as they grow
    std::deque<std::string> m_names;
    std::deque<sockaddr_storage> m_addresses;
};

constexpr unsigned upRunning = IFF_UP | IFF_RUNNING;

} // namespace

TEST(IfStats, AddressesKeepTheFirstIPv4OfEachLiveInterface)
{
    const FakeInterfaceList list({
        {"lo", upRunning | IFF_LOOPBACK, AF_INET, "127.0.0.1"},
        {"eth0", upRunning, 0, nullptr}, // the link-layer entry has no address
        {"eth0", upRunning, AF_INET6, "fe80::1"},
        {"eth0", upRunning, AF_INET, "192.168.1.20"},
        {"eth0", upRunning, AF_INET, "192.168.1.21"},      // the first one wins
        {"wlan0", IFF_UP, AF_INET, "10.0.0.2"},            // up, not running: no carrier
        {"virbr0", IFF_RUNNING, AF_INET, "192.168.122.1"}, // running, not up
        {"v6only", upRunning, AF_INET6, "2001:db8::1"},
        {"wg0", upRunning | IFF_POINTOPOINT, AF_INET, "10.8.0.2"},
    });
    // Comparing whole maps also catches extra keys. Loopback and the point-to-point wg0 count as
    // live, v6only has no IPv4 to show, and wlan0 and virbr0 each lack one of the two required
    // flags.
    const QMap<QString, QString> expected{{"lo", "127.0.0.1"}, {"eth0", "192.168.1.20"}, {"wg0", "10.8.0.2"}};
    EXPECT_EQ(IfStats::addresses(list.head()), expected);
}

TEST(IfStats, AnEmptyListGivesAnEmptyMap)
{
    EXPECT_TRUE(IfStats::addresses(nullptr).isEmpty());
}

TEST(IfStats, TheSystemListHoldsLoopback)
{
    const QMap<QString, QString> addresses = IfStats::addresses();
    ASSERT_TRUE(addresses.contains("lo")) << "no loopback interface is up here";
    EXPECT_EQ(addresses.value("lo"), "127.0.0.1");
}
