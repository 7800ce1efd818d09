// Routes from /proc/net/route, interface kinds from /sys/class/net, counters from /proc/net/dev.
#include "core/network/NetRoutes.h"

#include "core/system/IfStats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds small /proc and /sys trees in temporary folders and checks what the readers of routes,
// interface kinds, counters and link speeds make of them. The table cases pass text straight to
// parse or parseSpeed, while the fixture cases lay out files with this helper and hand the tree's
// root to read or kinds. The helper creates the parent folders first, and its fatal assertion ends
// only the helper, so the calling test carries on after a failed open.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const char* const header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

} // namespace

TEST(NetRoutes, DefaultRoutesTable)
{
    struct Case {
        const char* name;
        QString rows;
        RouteTable expected;
    };
    const Case cases[] = {
        {"one default route",
         "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n",
         {"eth0", {{"eth0", "192.0.2.1"}}}},
        {"lowest metric wins",
         "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         {"eth0", {{"eth0", "10.0.0.1"}, {"wlan0", "192.168.1.1"}}}},
        {"a down route is passed over", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", {}},
        {"a tunnel without a router", "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", {"tun0", {}}},
        {"junk", "eth0\tzz\t010200C0\t0003\t0\t0\t0\t00000000\n\n\t\t\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetRoutes::parse(header + c.rows), c.expected) << c.name;
}

TEST(NetRoutes, ReadsAFixtureTree)
{
    QTemporaryDir root;
    write(root.filePath("proc/net/route"),
          QByteArray(header) + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
    // Type 1 alone does not list an interface, since veth0 has it too and is left out. What sets
    // eth0 apart is its device folder, which exists only because a file is written into it.
    write(root.filePath("sys/class/net/eth0/type"), "1\n");
    write(root.filePath("sys/class/net/eth0/device/uevent"), "");
    write(root.filePath("sys/class/net/wlan0/type"), "1\n");
    write(root.filePath("sys/class/net/wlan0/wireless/.keep"), "");
    write(root.filePath("sys/class/net/wlp3s0/type"), "1\n");
    // A plain file here and a folder for wlan0: either entry is enough to make the interface wifi.
    write(root.filePath("sys/class/net/wlp3s0/phy80211"), "");
    write(root.filePath("sys/class/net/veth0/type"), "1\n"); // no device behind it
    write(root.filePath("sys/class/net/lo/type"), "772\n");
    EXPECT_EQ(NetRoutes::read(root.path()), (RouteTable{"eth0", {{"eth0", "192.0.2.1"}}}));
    EXPECT_EQ(NetRoutes::kinds(root.path()), (QMap<QString, NetIface::Kind>{{"eth0", NetIface::Kind::ethernet},
                                                                            {"wlan0", NetIface::Kind::wifi},
                                                                            {"wlp3s0", NetIface::Kind::wifi}}));
    QTemporaryDir empty;
    EXPECT_EQ(NetRoutes::read(empty.path()), RouteTable{});
    EXPECT_TRUE(NetRoutes::kinds(empty.path()).isEmpty());
}

TEST(IfStatsRead, CountersAndLinkSpeedsFromAFixtureTree)
{
    QTemporaryDir root;
    // eth0 has no space after the colon and carries 2^64 - 1, the largest count that fits. wlan0
    // has too few columns and bad0 a non-number, so both rows are dropped whole.
    write(root.filePath("proc/net/dev"),
          "Inter-|   Receive                                                |  Transmit\n"
          " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
          "carrier compressed\n"
          "    lo:  123456     789    0    0    0     0          0         0   123456     789    0    0    0     0"
          "       0          0\n"
          "  eth0:18446744073709551615 20 3 4 0 0 0 0 500 6 7 0 0 0 0 0\n"
          " wlan0: 1 2 3\n"
          "  bad0: 1 2 x 4 0 0 0 0 5 6 7 0 0 0 0 0\n");
    write(root.filePath("sys/class/net/eth0/speed"), "1000\n");
    write(root.filePath("sys/class/net/lo/speed"), "-1\n");
    const QMap<QString, IfCounters> c = IfStats::read(root.path());
    ASSERT_EQ(c.keys(), (QStringList{"eth0", "lo"}));
    EXPECT_EQ(c["eth0"], (IfCounters{18446744073709551615u, 500, 20, 6, 3, 7, 4, 1'000'000'000}));
    EXPECT_EQ(c["lo"].ibytes, 123456u);
    EXPECT_EQ(c["lo"].baud, 0u);
    QTemporaryDir empty;
    EXPECT_TRUE(IfStats::read(empty.path()).isEmpty());
}

TEST(IfStatsRead, SpeedTexts)
{
    struct Case {
        QString text;
        std::uint64_t bits;
    };
    // Speeds come in megabits: 10000 gives 10,000,000,000 bits, more than 32 bits hold. Negative,
    // unreadable or overflowing text gives 0.
    const Case cases[] = {
        {"100\n", 100'000'000},   {"-1\n", 0}, {"", 0}, {"abc", 0}, {"0", 0}, {"99999999999999999999", 0},
        {"10000", 10'000'000'000}};
    for (const Case& c : cases)
        EXPECT_EQ(IfStats::parseSpeed(c.text), c.bits) << c.text.toStdString();
}
