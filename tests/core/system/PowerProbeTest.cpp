/*
 * Checks how sysfs files, UPower and power-profiles-daemon are combined into one PowerReading. The
 * battery, adapter and thermal cases write a temporary /sys tree and offer no services, so the
 * files alone decide. The bus cases put fake daemons on a private bus, and sysfs is tried before
 * them. Those fakes answer on the test's own thread, so the read has to run on a worker while this
 * thread keeps its event loop turning; a direct call would wait for a reply that nobody sends.
 */
#include "core/system/PowerProbe.h"

#include "../../platform/FakeDesktopBus.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs during static initialisation, so gtest knows the environment before the first test starts.
// gtest owns the object; the variable exists only to make the call happen.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

using Thermal = PowerReading::Thermal;

// A /sys of the test's own: power supplies and thermal zones as attribute files.
class SysTree {
public:
    // Takes the place of "/", so the probe finds its files under sys/class below it.
    QString root() const { return m_dir.path(); }
    void set(const QString& path, const QString& value) const
    {
        const QString file = m_dir.filePath(QStringLiteral("sys/class/") + path);
        // Parent folders are made on demand, so a supply or a thermal zone exists as soon as its
        // first attribute is written.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        // A failure here leaves only this helper. The calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Kernel attributes end in a newline, so the probe has to trim what it reads before
        // comparing or converting it.
        out.write(value.toUtf8() + '\n');
    }
    void supply(const QString& name, const QList<std::pair<const char*, const char*>>& attributes) const
    {
        for (const auto& [key, value] : attributes)
            set(QStringLiteral("power_supply/") + name + u'/' + QLatin1String(key), QLatin1String(value));
    }

private:
    QTemporaryDir m_dir;
};

// UPower's display device and daemon, and power-profiles-daemon, answering Properties.GetAll.
class FakePowerServices : public QDBusVirtualObject {
public:
    explicit FakePowerServices(QDBusConnection connection) : m_connection(std::move(connection)) {}
    // Copies of a QDBusConnection share one connection, so dropping the member does not end it.
    // Names and paths are taken back here, before the object that serves them is gone.
    ~FakePowerServices() override
    {
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/UPower"), QDBusConnection::UnregisterTree);
        m_connection.unregisterObject(QStringLiteral("/net/hadess/PowerProfiles"));
        m_connection.unregisterService(QStringLiteral("org.freedesktop.UPower"));
        m_connection.unregisterService(QStringLiteral("net.hadess.PowerProfiles"));
    }
    // Each daemon can be left out, which is how a test gets a machine without it. The && chain
    // stops at the first failed step. SubPath sends calls for the display device below UPower's
    // path to this same object.
    bool start(bool upower, bool profiles)
    {
        bool ok = true;
        if (upower)
            ok = ok && m_connection.registerService(QStringLiteral("org.freedesktop.UPower")) &&
                 m_connection.registerVirtualObject(QStringLiteral("/org/freedesktop/UPower"), this,
                                                    QDBusConnection::SubPath);
        if (profiles)
            ok = ok && m_connection.registerService(QStringLiteral("net.hadess.PowerProfiles")) &&
                 m_connection.registerVirtualObject(QStringLiteral("/net/hadess/PowerProfiles"), this);
        return ok;
    }

    // Looked up anew for each call, so a test can change them between two reads without starting
    // the services again.
    QVariantMap device;
    QVariantMap daemon;
    QString profile = QStringLiteral("balanced");

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == u"GetAll") {
            // Only the object path decides the answer; the interface asked for is ignored. An
            // unknown path gets an empty map, not an error.
            QVariantMap all;
            if (message.path() == u"/org/freedesktop/UPower/devices/DisplayDevice")
                all = device;
            else if (message.path() == u"/org/freedesktop/UPower")
                all = daemon;
            else if (message.path() == u"/net/hadess/PowerProfiles")
                all = {{QStringLiteral("ActiveProfile"), profile}};
            connection.send(message.createReply(QVariant::fromValue(all)));
            return true;
        }
        // An error reply ends the caller's wait at once; without any reply it would block until
        // its timeout.
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        return true;
    }

private:
    QDBusConnection m_connection;
};

// Reads on a worker, as the widget does, while this thread serves the fake services.
PowerReading readOffMain(const QString& root, const QDBusConnection& bus)
{
    // Written by the worker without a lock. That is sound because it is read only after join(),
    // while the atomic flag serves just to end the wait.
    PowerReading reading;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        reading = PowerProbe::read(root, bus);
        done = true;
    });
    // Has to come before join(), which would block this thread and with it the fake services the
    // worker is waiting for.
    TestLoop::waitUntil([&] { return done.load(); });
    worker.join();
    return reading;
}

} // namespace

TEST(PowerProbe, ReadsABatteryFromSysfs)
{
    struct Case {
        const char* name;
        QList<std::pair<const char*, const char*>> battery;
        const char* mainsOnline; // nullptr: no adapter
        PowerReading expected;
    };
    auto reading = [](std::optional<int> percent, bool onAC, bool charging, std::optional<double> watts,
                      std::optional<int> minutes) {
        PowerReading r;
        r.hasBattery = true;
        r.percent = percent;
        r.onAC = onAC;
        r.charging = charging;
        r.watts = watts;
        r.minutesLeft = minutes;
        return r;
    };
    // Power is negative while discharging. Case one: 40 Wh at 12 W last 3.33 hours, or 200
    // minutes. Case two has no capacity, so 3 of 4 Ah gives 75 %; 1.5 A at 12.6 V is 18.9 W, and
    // the missing 1 Ah takes 40 minutes. The driver's 8100 seconds become 135 minutes on battery,
    // but are ignored when the battery is full on mains.
    const Case cases[] = {
        {"discharging, energy gauge",
         {{"type", "Battery"},
          {"present", "1"},
          {"status", "Discharging"},
          {"capacity", "87"},
          {"energy_now", "40000000"},
          {"energy_full", "46000000"},
          {"power_now", "12000000"},
          {"voltage_now", "12000000"}},
         "0",
         reading(87, false, false, -12.0, 200)},
        {"charging, charge gauge, no capacity",
         {{"type", "Battery"},
          {"status", "Charging"},
          {"charge_now", "3000000"},
          {"charge_full", "4000000"},
          {"current_now", "1500000"},
          {"voltage_now", "12600000"}},
         "1",
         reading(75, true, true, 18.9, 40)},
        {"full on mains, the driver's own times",
         {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}, {"time_to_empty_now", "8100"}},
         "1",
         reading(100, true, false, std::nullopt, std::nullopt)},
        {"no adapter, discharging",
         {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "15"}, {"time_to_empty_now", "8100"}},
         nullptr,
         reading(15, false, false, std::nullopt, 135)},
    };
    for (const Case& c : cases) {
        // A new tree for each case, so attributes of one battery can't leak into the next.
        SysTree sys;
        sys.supply(QStringLiteral("BAT0"), c.battery);
        if (c.mainsOnline)
            sys.supply(QStringLiteral("AC"), {{"type", "Mains"}, {"online", c.mainsOnline}});
        // A wireless mouse's battery is not the machine's.
        sys.supply(QStringLiteral("hidpp_battery_0"), {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "3"}});
        const PowerReading r = PowerProbe::read(sys.root(), QDBusConnection(QString()));
        EXPECT_EQ(r.hasBattery, c.expected.hasBattery) << c.name;
        EXPECT_EQ(r.percent, c.expected.percent) << c.name;
        EXPECT_EQ(r.onAC, c.expected.onAC) << c.name;
        EXPECT_EQ(r.charging, c.expected.charging) << c.name;
        // Fatal on a mismatch, so both optionals are known to be set where they are dereferenced
        // below.
        ASSERT_EQ(r.watts.has_value(), c.expected.watts.has_value()) << c.name;
        if (r.watts) {
            // A tolerance is needed because 12.6 has no exact binary form.
            EXPECT_NEAR(*r.watts, *c.expected.watts, 1e-9) << c.name;
        }
        EXPECT_EQ(r.minutesLeft, c.expected.minutesLeft) << c.name;
    }
}

TEST(PowerProbe, ADesktopWithoutBatteryRunsOnMains)
{
    SysTree sys;
    sys.supply(QStringLiteral("AC"), {{"type", "Mains"}, {"online", "1"}});
    PowerReading r = PowerProbe::read(sys.root(), QDBusConnection(QString()));
    EXPECT_FALSE(r.hasBattery);
    EXPECT_TRUE(r.onAC);
    EXPECT_EQ(r.thermal, Thermal::nominal);
    EXPECT_FALSE(r.lowPower);

    // Nothing at all under /sys: mains power, and no thermal sensor to speak of.
    r = PowerProbe::read(QStringLiteral("/nonexistent-root"), QDBusConnection(QString()));
    EXPECT_FALSE(r.hasBattery);
    EXPECT_TRUE(r.onAC);
    EXPECT_FALSE(r.thermalSensors);
}

// A state is only claimed where some zone reports a temperature.
TEST(PowerProbe, ThermalSensorsAreTheZonesWithATemperature)
{
    SysTree none;
    none.supply(QStringLiteral("AC"), {{"type", "Mains"}, {"online", "1"}});
    EXPECT_FALSE(PowerProbe::read(none.root(), QDBusConnection(QString())).thermalSensors);
    SysTree unreadable;
    // The zone exists but has no temp file, so a zone's folder alone does not count as a sensor.
    unreadable.set(QStringLiteral("thermal/thermal_zone0/type"), QStringLiteral("acpitz"));
    EXPECT_FALSE(PowerProbe::read(unreadable.root(), QDBusConnection(QString())).thermalSensors);
    SysTree one;
    one.set(QStringLiteral("thermal/thermal_zone0/temp"), QStringLiteral("45000"));
    EXPECT_TRUE(PowerProbe::read(one.root(), QDBusConnection(QString())).thermalSensors);
}

TEST(PowerProbe, ThermalPressureFromTripPoints)
{
    struct Case {
        const char* name;
        int temp; // m°C of the hot zone
        int state;
    };
    // Each warm case lies one degree above a trip point. The most severe trip passed decides:
    // 106000 is above all three and gives 3, not 1.
    const Case cases[] = {
        {"cool", 45000, 0}, {"passive trip", 86000, 1}, {"hot trip", 96000, 2}, {"critical trip", 106000, 3}};
    for (const Case& c : cases) {
        SysTree sys;
        // A cool zone with only an active (fan) trip, and the zone under test.
        sys.set(QStringLiteral("thermal/thermal_zone0/temp"), QStringLiteral("70000"));
        // This zone is ten degrees above its trip in every case, and "cool" still expects 0, so an
        // active trip must not raise the state.
        sys.set(QStringLiteral("thermal/thermal_zone0/trip_point_0_temp"), QStringLiteral("60000"));
        sys.set(QStringLiteral("thermal/thermal_zone0/trip_point_0_type"), QStringLiteral("active"));
        sys.set(QStringLiteral("thermal/thermal_zone1/temp"), QString::number(c.temp));
        const char* types[] = {"passive", "hot", "critical"};
        const int temps[] = {85000, 95000, 105000};
        for (int i = 0; i < 3; ++i) {
            // Temperature and type of a trip point belong together only through the number in
            // their file names.
            sys.set(QStringLiteral("thermal/thermal_zone1/trip_point_%1_temp").arg(i), QString::number(temps[i]));
            sys.set(QStringLiteral("thermal/thermal_zone1/trip_point_%1_type").arg(i), QLatin1String(types[i]));
        }
        EXPECT_EQ(PowerProbe::thermalState(sys.root()), c.state) << c.name;
    }
    // Zones without trip points are nominal however warm.
    SysTree bare;
    bare.set(QStringLiteral("thermal/thermal_zone0/temp"), QStringLiteral("120000"));
    EXPECT_EQ(PowerProbe::thermalState(bare.root()), 0);
}

TEST(PowerProbe, AsksUPowerAndPowerProfilesOverTheBus)
{
    FakeDesktop::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    FakePowerServices services(bus.connect("power"));
    // The casts matter: D-Bus values are typed, and UPower sends these fields as unsigned 32-bit
    // and signed 64-bit integers.
    services.device = {{QStringLiteral("Type"), uint(2)},
                       {QStringLiteral("IsPresent"), true},
                       {QStringLiteral("Percentage"), 42.4},
                       {QStringLiteral("State"), uint(2)},
                       {QStringLiteral("EnergyRate"), 9.6},
                       {QStringLiteral("Voltage"), 12.0},
                       {QStringLiteral("TimeToEmpty"), qint64(5400)},
                       {QStringLiteral("TimeToFull"), qint64(0)}};
    services.daemon = {{QStringLiteral("OnBattery"), true}};
    services.profile = QStringLiteral("power-saver");
    ASSERT_TRUE(services.start(true, true));
    // A second connection, so the calls really cross the private bus instead of staying inside the
    // one that owns the services.
    const QDBusConnection client = bus.connect("probe");

    SysTree sys; // sysfs has no battery, so UPower answers
    PowerReading r = readOffMain(sys.root(), client);
    EXPECT_TRUE(r.hasBattery);
    // 42.4 is brought to a whole percent.
    EXPECT_EQ(r.percent, 42);
    EXPECT_FALSE(r.onAC);
    EXPECT_FALSE(r.charging);
    ASSERT_TRUE(r.watts);
    // The daemon's rate of 9.6 has no sign; the minus is added because the battery is discharging.
    EXPECT_NEAR(*r.watts, -9.6, 1e-9);
    // 5400 seconds are 90 minutes.
    EXPECT_EQ(r.minutesLeft, 90);
    EXPECT_TRUE(r.lowPower);

    // A sysfs battery wins over UPower.
    sys.supply(QStringLiteral("BAT1"), {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "64"}});
    // The fake daemon still says OnBattery, yet mains power is expected below, so the adapter in
    // sysfs outranks UPower too.
    sys.supply(QStringLiteral("ADP1"), {{"type", "Mains"}, {"online", "1"}});
    r = readOffMain(sys.root(), client);
    EXPECT_EQ(r.percent, 64);
    EXPECT_TRUE(r.charging);
    EXPECT_TRUE(r.onAC);

    // Shows that the profile is asked for at each read, and also when sysfs has already supplied
    // the battery.
    services.profile = QStringLiteral("balanced");
    EXPECT_FALSE(readOffMain(sys.root(), client).lowPower);
}

TEST(PowerProbe, NoDaemonsMeansNoBatteryAndNoLowPower)
{
    FakeDesktop::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    FakePowerServices services(bus.connect("power"));
    // IsPresent is true on purpose: being present is not enough, the type has to be a battery as
    // well.
    services.device = {{QStringLiteral("Type"), uint(1)}, {QStringLiteral("IsPresent"), true}}; // a line power
    // UPower runs but power-profiles-daemon does not, so the question about the profile fails and
    // must count as no low-power mode.
    ASSERT_TRUE(services.start(true, false));
    SysTree sys;
    const PowerReading r = readOffMain(sys.root(), bus.connect("probe"));
    EXPECT_FALSE(r.hasBattery);
    // The daemon's map was left empty, so without OnBattery and without an adapter in sysfs the
    // reading falls back to mains.
    EXPECT_TRUE(r.onAC);
    EXPECT_FALSE(r.lowPower);
}
