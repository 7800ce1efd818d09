/*
 * Checks the one-line network summary: which interface it names, whether a tunnel is up, how the
 * address is masked, and when the line is written to its file. The line and writer tests judge
 * interfaces by a folder tree built in a temporary directory, and the writer tests pass in the
 * time, so they need no real link and no waiting. A Writer remembers its last attempt between
 * calls, so the order of the write calls matters and independent cases each get a new Writer.
 */
#include "core/shell/NetLinks.h"

#include "ShellPrinters.h"
#include "core/base/AppIdentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A /sys/class/net of our own: what each interface has under its entry.
struct FakeSysClassNet {
    // Deleted with its contents when the struct goes out of scope, so each test works on its own
    // tree.
    QTemporaryDir root;

    FakeSysClassNet()
    {
        // The marker folder inside an entry is what makes it a link; device, wireless and phy80211
        // all count.
        add("en0", "device");
        add("en2", "device");
        add("en5", "device");
        add("en10", "device");
        add("eth0", "device");
        add("eth10", "device");
        add("eth2", "device");
        add("enp3s0", "device");
        add("wlp2s0", "wireless");
        add("wlan1", "phy80211");
        add("enx00e04c680001", "device"); // 15 characters, the longest Linux allows
        add("eth0.100", "device");
        add("usb-net0", "device");
        // These entries exist but hold no marker, which tests a listed interface without hardware
        // separately from one that is not listed at all, such as eth9.
        for (const char* bare : {"lo", "docker0", "br-2f1c", "veth1a2b", "tun0", "wg0", "utun3", "virbr0"})
            add(bare, nullptr);
    }

    void add(const char* name, const char* marker)
    {
        QDir dir(root.path());
        dir.mkpath(QString::fromUtf8(name));
        // mkpath also creates missing parents and accepts a folder that already exists, so an
        // interface can be given more than one marker.
        if (marker)
            dir.mkpath(QString::fromUtf8(name) + u'/' + QString::fromUtf8(marker));
    }

    QString path() const { return root.path(); }
};

NetLinks::Addresses map(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    NetLinks::Addresses result;
    for (const auto& [name, address] : entries)
        result.insert(QString::fromUtf8(name), QString::fromUtf8(address));
    return result;
}

QString contents(const QString& path)
{
    QFile file(path);
    // A visible placeholder lets a failed comparison tell a missing file from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(NetLinks, LineReportsTheFirstLinkAndAnyTunnel)
{
    FakeSysClassNet sys;
    struct Case {
        NetLinks::Addresses addresses;
        const char* expected;
    };
    // The link is the first suitable name in text order, so en10 comes before en2 and eth10 before
    // eth2. A 169.254 address does not count: en0 is passed over for en5, and utun4 does not set
    // vpn. With no link left the line falls back to if=en0 up=0 and has no addr field. Dots and
    // hyphens are dropped from the printed name, so eth0.100 appears as eth0100.
    const std::vector<Case> cases{
        {map({{"en0", "192.168.1.20"}}), "vpn=0 if=en0 up=1 addr=192.•.•.•"},
        {map({{"en0", "169.254.3.4"}, {"en5", "10.0.0.7"}, {"utun3", "10.8.0.2"}}), "vpn=1 if=en5 up=1 addr=10.•.•.•"},
        {map({{"utun4", "169.254.9.9"}}), "vpn=0 if=en0 up=0"},
        {map({{"en10", "10.0.0.1"}, {"en2", "10.0.0.2"}}), "vpn=0 if=en10 up=1 addr=10.•.•.•"},
        {map({}), "vpn=0 if=en0 up=0"},
        // Linux names: whatever has a device or is Wi-Fi counts, whatever its name
        {map({{"lo", "127.0.0.1"}, {"wlp2s0", "192.168.0.14"}}), "vpn=0 if=wlp2s0 up=1 addr=192.•.•.•"},
        {map({{"wlan1", "172.16.4.2"}, {"wg0", "10.6.0.1"}}), "vpn=1 if=wlan1 up=1 addr=172.•.•.•"},
        {map({{"enp3s0", "10.1.2.3"}, {"wlp2s0", "192.168.0.14"}}), "vpn=0 if=enp3s0 up=1 addr=10.•.•.•"},
        {map({{"eth10", "10.0.0.1"}, {"eth2", "10.0.0.2"}}), "vpn=0 if=eth10 up=1 addr=10.•.•.•"},
        {map({{"docker0", "172.17.0.1"}, {"br-2f1c", "172.18.0.1"}, {"veth1a2b", "10.0.0.9"}, {"lo", "127.0.0.1"}}),
         "vpn=0 if=en0 up=0"},
        {map({{"tun0", "10.8.0.6"}, {"eth0", "192.168.1.5"}}), "vpn=1 if=eth0 up=1 addr=192.•.•.•"},
        {map({{"enx00e04c680001", "10.0.0.3"}}), "vpn=0 if=enx00e04c680001 up=1 addr=10.•.•.•"},
        {map({{"eth0.100", "10.0.0.4"}}), "vpn=0 if=eth0100 up=1 addr=10.•.•.•"},
        {map({{"usb-net0", "10.0.0.5"}}), "vpn=0 if=usbnet0 up=1 addr=10.•.•.•"},
        // an interface the folder does not list, or a name that would leave it, is no link
        {map({{"eth9", "10.0.0.1"}, {"../en0", "10.0.0.2"}, {"", "10.0.0.3"}}), "vpn=0 if=en0 up=0"},
        // a link whose address cannot be masked still counts as up
        {map({{"eth0", "10.0.0"}}), "vpn=0 if=eth0 up=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The second argument takes the place of the system folder, so the real interfaces of the
        // machine have no say.
        EXPECT_EQ(NetLinks::line(c.addresses, sys.path()), QString::fromUtf8(c.expected));
    }
}

TEST(NetLinks, LongNamesAreCutToFifteenCharacters)
{
    FakeSysClassNet sys;
    // Twenty letters, a to t; the first fifteen end at o. A plain folder can carry a name longer
    // than a real Linux interface could have.
    sys.add("abcdefghijklmnopqrst", "device");
    EXPECT_EQ(NetLinks::line(map({{"abcdefghijklmnopqrst", "10.0.0.1"}}), sys.path()),
              "vpn=0 if=abcdefghijklmno up=1 addr=10.•.•.•");
}

TEST(NetLinks, TunnelsAreKnownByName)
{
    struct Case {
        const char* name;
        bool expected;
    };
    // Case matters, so UTUN0 is no tunnel, and tailscale0 shows that a name outside the known
    // families is not recognised.
    for (const Case& c : {Case{"utun0", true}, Case{"ipsec0", true}, Case{"ppp0", true}, Case{"tun0", true},
                          Case{"tap1", true}, Case{"wg0", true}, Case{"en0", false}, Case{"eth0", false},
                          Case{"tailscale0", false}, Case{"UTUN0", false}, Case{"", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetLinks::isTunnel(QString::fromUtf8(c.name)), c.expected);
    }
}

TEST(NetLinks, MaskShowsOnlyTheFirstOctet)
{
    struct Case {
        const char* address;
        const char* expected;
    };
    // A mask needs exactly four non-empty pieces, each of plain digits from 0 to 255. Thus
    // 10..0.0.1 passes once its empty piece is gone, while signs, spaces and numbers too big for
    // an int give an empty string. The summary line then leaves out addr, as in the 10.0.0 row of
    // the line test.
    const std::vector<Case> cases{
        {"192.168.1.20", "192.•.•.•"},
        {"10.0.0.1", "10.•.•.•"},
        {"0.0.0.0", "0.•.•.•"},
        {"255.255.255.255", "255.•.•.•"},
        {"10..0.0.1", "10.•.•.•"}, // empty pieces are dropped
        {"10.0.0", ""},
        {"300.1.1.1", ""},
        {"1.2.3.256", ""},
        {"a.b.c.d", ""},
        {"1.2.3.4.5", ""},
        {"-1.2.3.4", ""},
        {"+1.2.3.4", ""},
        {" 1.2.3.4", ""},
        {"99999999999.1.1.1", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(NetLinks::mask(QString::fromUtf8(c.address)), QString::fromUtf8(c.expected));
    }
}

TEST(NetLinks, RealLoopbackIsNoLink)
{
    // No folder is passed here, so the answer comes from the running system and not from a fake
    // tree.
    EXPECT_FALSE(NetLinks::isLinkInterface(QStringLiteral("lo")));
}

TEST(NetLinks, FileLivesInTheStateFolder)
{
    EXPECT_EQ(NetLinks::url(), AppIdentity::stateFolder() + "/net-links");
}

TEST(NetLinks, WriteCreatesTheFolderAndWritesOneLine)
{
    FakeSysClassNet sys;
    QTemporaryDir dir;
    // Neither QuorTerm nor state exists yet, so the writer has to create both levels.
    const QString path = dir.filePath(QStringLiteral("QuorTerm/state/net-links"));
    NetLinks::Writer writer;
    writer.write(map({{"eth0", "192.168.1.5"}}), path, NetLinks::Clock::now(), sys.path());
    // The closing line feed is added by the writer; NetLinks::line returns the text without it.
    EXPECT_EQ(contents(path), "vpn=0 if=eth0 up=1 addr=192.•.•.•\n");
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"net-links"}); // no temp left
}

TEST(NetLinks, AnUnchangedLineIsRewrittenOnlyAfterThirtySeconds)
{
    FakeSysClassNet sys;
    // A fixed moment one hour after the clock's epoch; adding seconds to it replaces real waiting.
    const auto start = NetLinks::Clock::time_point{} + 1h;
    const auto first = map({{"eth0", "192.168.1.5"}});
    const auto changed = map({{"eth0", "10.0.0.5"}});
    struct Case {
        const char* label;
        NetLinks::Addresses second;
        std::chrono::seconds after;
        bool written;
    };
    // The window includes its end: the same line is skipped at 29 s and written at 30 s. A changed
    // line ignores the window and is written even at 0 s.
    const std::vector<Case> cases{
        {"same, 0 s", first, 0s, false},       {"same, 10 s", first, 10s, false}, {"same, 29 s", first, 29s, false},
        {"same, 30 s", first, 30s, true},      {"same, 40 s", first, 40s, true},  {"changed, 0 s", changed, 0s, true},
        {"changed, 10 s", changed, 10s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("net-links"));
        NetLinks::Writer writer;
        writer.write(first, path, start, sys.path());
        // With the first file gone, the path exists afterwards only if the second call wrote it.
        // It also shows that the writer decides from memory: an unchanged line at 29 s stays
        // skipped although the file is missing.
        ASSERT_TRUE(QFile::remove(path));
        writer.write(c.second, path, start + c.after, sys.path());
        EXPECT_EQ(QFile::exists(path), c.written);
        if (c.written) {
            EXPECT_EQ(contents(path), NetLinks::line(c.second, sys.path()) + "\n");
        }
    }
}

TEST(NetLinks, TheSameLineToAnotherFileIsWritten)
{
    FakeSysClassNet sys;
    QTemporaryDir dir;
    const auto start = NetLinks::Clock::time_point{} + 1h;
    const auto addresses = map({{"eth0", "192.168.1.5"}});
    NetLinks::Writer writer;
    // Line and time are the same in both rounds, so only the new path can cause the second write.
    // The writer must therefore remember where it wrote as well as what.
    for (const char* name : {"one/net-links", "two/net-links"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        writer.write(addresses, path, start, sys.path());
        EXPECT_EQ(contents(path), "vpn=0 if=eth0 up=1 addr=192.•.•.•\n");
    }
}

TEST(NetLinks, TheWindowRunsFromTheLastWriteNotTheFirst)
{
    FakeSysClassNet sys;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("net-links"));
    const auto start = NetLinks::Clock::time_point{} + 1h;
    const auto addresses = map({{"eth0", "192.168.1.5"}});
    NetLinks::Writer writer;
    // the 20-second timer: written at 0, skipped at 20, written at 40, skipped at 60
    for (const auto& [at, written] : {std::pair{0s, true}, {20s, false}, {40s, true}, {60s, false}, {80s, true}}) {
        SCOPED_TRACE(at.count());
        // Nothing exists to remove in the first round, so the result is not checked.
        QFile::remove(path);
        writer.write(addresses, path, start + at, sys.path());
        // At 60 s only 20 s have passed since the write at 40 s, so nothing is written. A window
        // counted from the first write would already have let it through.
        EXPECT_EQ(QFile::exists(path), written);
    }
}

TEST(NetLinks, AFailedWriteIsQuietAndWaitsForTheWindow)
{
    FakeSysClassNet sys;
    QTemporaryDir dir;
    // a file where the folder should be makes the folder impossible to create
    const QString blocker = dir.filePath(QStringLiteral("state"));
    {
        // Opening for writing creates the empty file, and the end of the block closes it before
        // the writer runs.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString path = blocker + QStringLiteral("/net-links");
    const auto start = NetLinks::Clock::time_point{} + 1h;
    const auto addresses = map({{"eth0", "192.168.1.5"}});
    NetLinks::Writer writer;
    writer.write(addresses, path, start, sys.path());
    EXPECT_FALSE(QFile::exists(path));

    // From here on the folder could be created, so only the time window can hold back the next
    // write.
    ASSERT_TRUE(QFile::remove(blocker));
    writer.write(addresses, path, start + 10s, sys.path());
    EXPECT_FALSE(QFile::exists(path)); // the failed attempt still counts as the last write
    // Thirty seconds after the failed attempt the window is over; the skipped call at 10 s did not
    // restart it.
    writer.write(addresses, path, start + 30s, sys.path());
    EXPECT_EQ(contents(path), "vpn=0 if=eth0 up=1 addr=192.•.•.•\n");
}
