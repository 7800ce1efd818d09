// Wi-Fi readings from a NetworkManager of the test's own on a private bus, and the texts Linux gives.
#include "platform/NetworkManagerRadio.h"

#include "FakeDesktopBus.h"
#include "platform/WifiReadings.h"
#include "support/TestLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// NetworkManager as far as the radio asks: one Wi-Fi device wlan0 on an access point, one wired eth0.
class FakeNetworkManager : public QDBusVirtualObject {
public:
    // The && means the object tree is registered only once the service name is owned. SubPath
    // sends calls for every path below the root to handleMessage(), so devices and access points
    // need no objects of their own.
    explicit FakeNetworkManager(QDBusConnection connection) : m_connection(std::move(connection))
    {
        m_registered = m_connection.registerService(QStringLiteral("org.freedesktop.NetworkManager")) &&
                       m_connection.registerVirtualObject(QStringLiteral("/org/freedesktop/NetworkManager"), this,
                                                          QDBusConnection::SubPath);
    }
    ~FakeNetworkManager() override
    {
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/NetworkManager"),
                                      QDBusConnection::UnregisterTree);
        m_connection.unregisterService(QStringLiteral("org.freedesktop.NetworkManager"));
    }

    bool registered() const { return m_registered; }
    // Public so that a test can change it while the bus is running; "/" is the D-Bus way to say
    // that there is no access point.
    QString accessPoint = QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/7");

    QString introspect(const QString&) const override { return {}; }

    // Plays the look-up chain: interface name to device path, device to its active access point,
    // access point to name, frequency and strength. It returns true on every path because an error
    // reply is also an answer.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QString path = message.path();
        if (member == u"GetDeviceByIpIface") {
            const QString name = message.arguments().value(0).toString();
            if (name == u"wlan0" || name == u"eth0") {
                // wlan0 becomes Devices/3 and eth0 Devices/2. Only the path ending in 3 has
                // wireless properties below, which is what makes eth0 a device without a radio.
                const QString device =
                    QStringLiteral("/org/freedesktop/NetworkManager/Devices/") + (name == u"wlan0" ? u'3' : u'2');
                connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(device))));
            } else {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.NetworkManager.UnknownDevice"),
                                                         QStringLiteral("No device found for the requested iface.")));
            }
            return true;
        }
        if (member == u"GetAll") {
            const QString interface = message.arguments().value(0).toString();
            QVariantMap all;
            if (path.endsWith(u"/Devices/3") && interface == u"org.freedesktop.NetworkManager.Device.Wireless") {
                all.insert(QStringLiteral("ActiveAccessPoint"), QVariant::fromValue(QDBusObjectPath(accessPoint)));
                // The rate is in kbit/s, so 433300 is expected back as 433.3 in the reading. The
                // explicit uint and uchar casts fix the D-Bus types that go over the wire.
                all.insert(QStringLiteral("Bitrate"), QVariant::fromValue(uint(433300)));
            } else if (path == accessPoint && interface == u"org.freedesktop.NetworkManager.AccessPoint") {
                all.insert(QStringLiteral("Ssid"), QByteArray("NightCity"));
                all.insert(QStringLiteral("Frequency"), QVariant::fromValue(uint(5180)));
                all.insert(QStringLiteral("Strength"), QVariant::fromValue(uchar(62)));
            } else {
                // Reached for eth0 when its wireless properties are asked for, as well as for any
                // other path and interface pair.
                connection.send(message.createErrorReply(QDBusError::UnknownInterface, interface));
                return true;
            }
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        return true;
    }

private:
    QDBusConnection m_connection;
    bool m_registered = false;
};

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// calling test is marked failed but runs on.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads until a refresh started by this call has answered (one that was running may predate it).
std::optional<WifiReading> settle(NetworkManagerRadio& radio, const QString& iface, bool withName)
{
    for (int round = 0; round < 2; ++round) {
        bool done = false;
        // The lambda refers to this round's done flag, so the connection has to be cut before the
        // flag goes out of scope.
        const QMetaObject::Connection c =
            QObject::connect(&radio, &NetworkManagerRadio::refreshed, &radio, [&] { done = true; });
        radio.read(iface, withName);
        EXPECT_TRUE(TestLoop::waitUntil([&] { return done; }));
        QObject::disconnect(c);
    }
    return radio.read(iface, withName);
}

} // namespace

TEST(NetworkManagerRadio, ReadsTheAccessPointAndTheLevels)
{
    // Declared first and so destroyed last: the radio and the fake service are gone before their
    // bus daemon is stopped.
    FakeDesktop::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    FakeNetworkManager nm(bus.connect("nm"));
    ASSERT_TRUE(nm.registered());
    QTemporaryDir root;
    // The radio takes its root folder as an argument, so this file stands in for
    // /proc/net/wireless. It is the source of the -70 signal and -90 noise levels expected below.
    write(root.filePath("proc/net/wireless"),
          "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
          " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
          " wlan0: 0000   40.  -70.  -90.        0      0      0      0     12        0\n");
    NetworkManagerRadio radio(bus.connect("client"), root.path());

    // Signal and noise come from the file, the rest from the bus: 5180 MHz gives channel 36 in
    // band 2, and 433300 gives 433.3.
    EXPECT_EQ(settle(radio, "wlan0", true), (WifiReading{-70, -90, 36, 2, 433.3, QStringLiteral("NightCity")}));
    EXPECT_EQ(radio.read("wlan0", false)->ssid, std::nullopt); // the name only when asked for
    EXPECT_EQ(settle(radio, "eth0", true), std::nullopt);      // no radio
    EXPECT_EQ(settle(radio, "bogus0", true), std::nullopt);

    // Not connected: a Wi-Fi device with nothing to tell but its levels.
    nm.accessPoint = "/";
    // Without an access point the channel and name are absent and band and rate are 0, but the
    // levels remain because they come from the file.
    EXPECT_EQ(settle(radio, "wlan0", true), (WifiReading{-70, -90, std::nullopt, 0, 0, std::nullopt}));
}

TEST(NetworkManagerRadio, WithoutNetworkManagerOrIwThereIsNoReading)
{
    FakeDesktop::PrivateBus bus;
    // No service is registered on this bus and both paths lead nowhere, so every source fails. The
    // refresh must still signal that it finished, or settle() would report a failed wait.
    NetworkManagerRadio radio(bus.connect("client"), "/nonexistent", "/nonexistent/iw");
    EXPECT_EQ(settle(radio, "wlan0", true), std::nullopt);
}

// Pairs are channel and band. Within a band channels are 5 MHz apart: 2437 is (2437 - 2407) / 5 =
// 6, 5180 is (5180 - 5000) / 5 = 36, and 6115 is (6115 - 5950) / 5 = 33. Two entries break the
// pattern: 2484 is channel 14, and 5935 is channel 2 of band 3. Frequencies outside the bands give
// no channel.
TEST(WifiReadings, Channels)
{
    struct Case {
        double mhz;
        std::optional<WifiReadings::Channel> channel;
    };
    const Case cases[] = {{2412, {{1, 1}}},    {2437, {{6, 1}}},  {2484, {{14, 1}}},  {5180, {{36, 2}}},
                          {5745, {{149, 2}}},  {5955, {{1, 3}}},  {6115, {{33, 3}}},  {5935, {{2, 3}}},
                          {900, std::nullopt}, {0, std::nullopt}, {5180.0, {{36, 2}}}};
    for (const Case& c : cases)
        EXPECT_EQ(WifiReadings::channel(c.mhz), c.channel) << c.mhz;
}

// The rate must come from the tx line: the first report lists rx 866.7 before it, yet 433.3 is
// expected. Fields the report lacks, such as noise, read as 0, whereas a report without a
// connection gives no reading at all.
TEST(WifiReadings, IwLinkReports)
{
    struct Case {
        const char* name;
        QString text;
        std::optional<WifiReading> reading;
    };
    const Case cases[] = {
        {"connected",
         "Connected to 11:22:33:44:55:66 (on wlan0)\n\tSSID: Home net\n\tfreq: 5180.0\n"
         "\tRX: 1234 bytes (10 packets)\n\tsignal: -56 dBm\n"
         "\trx bitrate: 866.7 MBit/s VHT-MCS 9\n\ttx bitrate: 433.3 MBit/s VHT-MCS 9 80MHz\n",
         WifiReading{-56, 0, 36, 2, 433.3, QStringLiteral("Home net")}},
        {"2.4 GHz without rates", "Connected to 11:22:33:44:55:66 (on wlp3s0)\n\tSSID: cafe\n\tfreq: 2437\n",
         WifiReading{0, 0, 6, 1, 0, QStringLiteral("cafe")}},
        {"not connected", "Not connected.\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WifiReadings::iwLink(c.text), c.reading) << c.name;
}

// Drivers may give levels as unsigned bytes, so positive values are shifted by 256: 200 becomes
// -56 and 161 becomes -95. A noise of -256 counts as unknown and reads as 0. A row cut short
// yields empty levels, while an interface that is not listed yields nullopt.
TEST(WifiReadings, ProcWirelessLevels)
{
    const QString text =
        QStringLiteral("Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
                       " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
                       " wlan0: 0000   54.  -56.  -256        0      0      0      0     12        0\n"
                       "  wlp2: 0000   54.  200.  161.        0      0      0      0     12        0\n"
                       "  bad0: 0000\n");
    EXPECT_EQ(WifiReadings::procWireless(text, "wlan0"), (WifiReadings::Levels{-56, 0}));
    EXPECT_EQ(WifiReadings::procWireless(text, "wlp2"), (WifiReadings::Levels{-56, -95})); // unsigned bytes
    EXPECT_EQ(WifiReadings::procWireless(text, "bad0"), (WifiReadings::Levels{}));
    EXPECT_EQ(WifiReadings::procWireless(text, "eth0"), std::nullopt);
}
