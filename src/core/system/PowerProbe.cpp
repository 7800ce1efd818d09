/*
 * Gathers battery, adapter, thermal and power-profile state into one PowerReading. read() asks
 * sysfs() first and turns to upower() when that found no battery, then adds the thermal level and
 * the power-saver flag. Both battery sources fill a map with the same keys and units (millivolts,
 * milliamps that are negative while discharging, minutes), so the code after them need not know
 * which one answered. `root` is put before the sysfs paths, and bus calls block the calling thread
 * for up to busTimeoutMs each.
 */
#include "core/system/PowerProbe.h"

#include "core/base/SmallFile.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <algorithm>
#include <cmath>

namespace PowerProbe {

namespace {

QString attribute(const QString& folder, const char* name)
{
    // sysfs values end in a newline; trimming it lets callers compare with exact words.
    return SmallFile::text(folder + u'/' + QLatin1String(name), 256).trimmed();
}

std::optional<qint64> number(const QString& folder, const char* name)
{
    // Text that is no whole number gives none, which keeps an attribute without a value distinct
    // from one that reads 0.
    bool ok = false;
    const qint64 value = attribute(folder, name).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString sysClass(const QString& root, const char* path)
{
    QString base = root;
    // Without its trailing slashes "/" becomes empty, and the result is "/sys/class/..." rather
    // than "//sys/class/...".
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QLatin1String(path);
}

QVariantMap describeBattery(const QString& folder, std::optional<bool> adapterOnline)
{
    QVariantMap source;
    source.insert(QStringLiteral("Type"), QStringLiteral("InternalBattery"));
    // Only the text "0" means absent; a battery whose driver says nothing else about it counts as
    // present.
    source.insert(QStringLiteral("Is Present"), attribute(folder, "present") != u"0");

    const QString status = attribute(folder, "status");
    const bool charging = status == u"Charging";
    const bool discharging = status == u"Discharging";
    source.insert(QStringLiteral("Is Charging"), charging);
    // The adapter's own word wins. Without an adapter entry, every status except "Discharging"
    // counts as mains power, so a full battery does too.
    const bool onAC = adapterOnline.value_or(!discharging);
    source.insert(QStringLiteral("Power Source State"),
                  onAC ? QStringLiteral("AC Power") : QStringLiteral("Battery Power"));

    const auto energyNow = number(folder, "energy_now");   // µWh
    const auto energyFull = number(folder, "energy_full"); // µWh
    const auto chargeNow = number(folder, "charge_now");   // µAh
    const auto chargeFull = number(folder, "charge_full"); // µAh
    // Only the ratio of the two values carries meaning, so the unit may differ by branch, but both
    // must come from the same pair. The driver's percentage is preferred, then energy, then
    // charge.
    if (const auto capacity = number(folder, "capacity")) {
        source.insert(QStringLiteral("Current Capacity"), *capacity);
        source.insert(QStringLiteral("Max Capacity"), qint64(100));
    } else if (energyNow && energyFull) {
        source.insert(QStringLiteral("Current Capacity"), *energyNow);
        source.insert(QStringLiteral("Max Capacity"), *energyFull);
    } else if (chargeNow && chargeFull) {
        source.insert(QStringLiteral("Current Capacity"), *chargeNow);
        source.insert(QStringLiteral("Max Capacity"), *chargeFull);
    }

    const auto voltage = number(folder, "voltage_now");            // µV
    const auto power = number(folder, "power_now");                // µW
    std::optional<qint64> current = number(folder, "current_now"); // µA
    // Power over voltage, scaled to µA: 15000000 µW at 12000000 µV is 1.25, which gives 1250000
    // µA. The test for a positive voltage keeps out a division by zero.
    if (!current && power && voltage && *voltage > 0)
        current = qint64(std::llround(double(*power) / double(*voltage) * 1e6));
    if (voltage)
        source.insert(QStringLiteral("Voltage"), *voltage / 1000);
    if (current) {
        // Drivers differ in the sign they give; the status says which way the energy flows.
        const qint64 ma = std::llabs(*current) / 1000;
        source.insert(QStringLiteral("Current"), discharging ? -ma : ma);
    }

    // Minutes, from the driver's own estimate or from the energy (or charge) and its rate.
    const auto estimate = [](std::optional<qint64> amount, std::optional<qint64> rate) -> std::optional<qint64> {
        // A rate of 0 cannot be divided by, and a negative amount, from a battery that reads above
        // its full value, has no time to give.
        if (!amount || !rate || *rate == 0 || *amount < 0)
            return std::nullopt;
        // µWh over µW, or µAh over µA, gives hours: 30000000 µWh at 15000000 µW is 2 hours, or 120
        // minutes. The sign of the rate is dropped, as drivers differ in it.
        return qint64(std::llround(double(*amount) / double(std::llabs(*rate)) * 60.0));
    };
    std::optional<qint64> toEmpty, toFull;
    // The driver's estimate is in seconds, 5400 giving 90 minutes, and is taken whatever the
    // status; the calculation below runs only while discharging.
    if (const auto seconds = number(folder, "time_to_empty_now"))
        toEmpty = *seconds / 60;
    else if (discharging)
        toEmpty = energyNow ? estimate(energyNow, power) : estimate(chargeNow, current);
    if (const auto seconds = number(folder, "time_to_full_now"))
        toFull = *seconds / 60;
    else if (charging) {
        // Energy goes with power and charge with current, as mixed units would give a wrong time.
        // 50000000 µWh full and 30000000 now leave 20000000, which takes 60 minutes at 20000000
        // µW.
        if (energyNow && energyFull)
            toFull = estimate(*energyFull - *energyNow, power);
        else if (chargeNow && chargeFull)
            toFull = estimate(*chargeFull - *chargeNow, current);
    }
    if (toEmpty)
        source.insert(QStringLiteral("Time to Empty"), *toEmpty);
    if (toFull)
        source.insert(QStringLiteral("Time to Full Charge"), *toFull);
    return source;
}

std::optional<QVariantMap> properties(const QDBusConnection& bus, const QString& service, const QString& path,
                                      const QString& interface)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("GetAll"));
    call << interface;
    const QDBusMessage reply = bus.call(call, QDBus::Block, busTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QVariant first = reply.arguments().constFirst();
    // The map in the reply usually arrives still packed as a QDBusArgument and has to be unpacked
    // by streaming; a plain map is taken as it is.
    QVariantMap map;
    if (first.typeId() == qMetaTypeId<QDBusArgument>())
        first.value<QDBusArgument>() >> map;
    else
        map = first.toMap();
    // Values still wrapped in a QDBusVariant would convert to 0 or empty text in the callers, so
    // they are unwrapped here.
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it->typeId() == qMetaTypeId<QDBusVariant>())
            *it = it->value<QDBusVariant>().variant();
    return map;
}

// A battery that runs the machine, not a mouse's or a headset's.
bool isSystemBattery(const QString& folder)
{
    return attribute(folder, "type") == u"Battery" && attribute(folder, "scope") != u"Device";
}

} // namespace

bool hasBattery(const QString& root)
{
    const QDir dir(sysClass(root, "/sys/class/power_supply"));
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const QString& name) { return isSystemBattery(dir.filePath(name)); });
}

Supply sysfs(const QString& root)
{
    Supply supply;
    const QDir dir(sysClass(root, "/sys/class/power_supply"));
    std::optional<bool> adapterOnline;
    QString battery;
    // Sorted by name, so the choice does not depend on directory order: with BAT0 and BAT1
    // present, BAT0 is the one described.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = dir.filePath(name);
        const QString type = attribute(folder, "type");
        // Stays unset while no adapter is seen, which describeBattery treats differently from
        // false. Once set, one adapter online is enough: "0" and "1" together give true.
        if (type == u"Mains" || type == u"USB")
            adapterOnline = adapterOnline.value_or(false) || attribute(folder, "online") == u"1";
        else if (battery.isEmpty() && isSystemBattery(folder))
            battery = folder;
    }
    // A machine without a battery but with an adapter still reports whether that adapter supplies
    // it; with neither, the Supply keeps its defaults.
    if (!battery.isEmpty()) {
        supply.source = describeBattery(battery, adapterOnline);
        supply.providing = supply.source->value(QStringLiteral("Power Source State")).toString() == u"AC Power";
    } else if (adapterOnline) {
        supply.providing = *adapterOnline;
    }
    return supply;
}

std::optional<Supply> upower(const QDBusConnection& bus)
{
    const QString service = QStringLiteral("org.freedesktop.UPower");
    const auto device = properties(bus, service, QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"),
                                   QStringLiteral("org.freedesktop.UPower.Device"));
    if (!device)
        return std::nullopt;
    // Type 2 is a battery; State 1 charging, 2 discharging.
    if (device->value(QStringLiteral("Type")).toUInt() != 2 || !device->value(QStringLiteral("IsPresent")).toBool())
        return std::nullopt;
    // The daemon's OnBattery speaks for the whole machine; if this second call fails, the
    // battery's own state decides.
    const auto daemon = properties(bus, service, QStringLiteral("/org/freedesktop/UPower"), service);
    const uint state = device->value(QStringLiteral("State")).toUInt();
    const bool onBattery = daemon ? daemon->value(QStringLiteral("OnBattery")).toBool() : state == 2;

    QVariantMap source;
    source.insert(QStringLiteral("Type"), QStringLiteral("InternalBattery"));
    source.insert(QStringLiteral("Is Present"), true);
    const double percent = device->value(QStringLiteral("Percentage")).toDouble();
    if (std::isfinite(percent)) {
        // Counted in tenths of a percent to keep one decimal: 87.5 becomes 875 of 1000.
        source.insert(QStringLiteral("Current Capacity"), qint64(std::llround(percent * 10)));
        source.insert(QStringLiteral("Max Capacity"), qint64(1000));
    }
    source.insert(QStringLiteral("Power Source State"),
                  onBattery ? QStringLiteral("Battery Power") : QStringLiteral("AC Power"));
    source.insert(QStringLiteral("Is Charging"), state == 1);
    const double volts = device->value(QStringLiteral("Voltage")).toDouble();
    const double rate = device->value(QStringLiteral("EnergyRate")).toDouble(); // W, always positive
    // Guards the division for the current as well, so without a usable voltage neither entry is
    // written.
    if (std::isfinite(volts) && volts > 0) {
        source.insert(QStringLiteral("Voltage"), qint64(std::llround(volts * 1000)));
        if (std::isfinite(rate)) {
            // Watts over volts gives amperes, times 1000 milliamps: 15 W at 12 V is 1250, stored
            // as -1250 while discharging.
            const qint64 ma = qint64(std::llround(std::fabs(rate) / volts * 1000));
            source.insert(QStringLiteral("Current"), state == 2 ? -ma : ma);
        }
    }
    const qint64 empty = device->value(QStringLiteral("TimeToEmpty")).toLongLong(); // seconds
    const qint64 full = device->value(QStringLiteral("TimeToFull")).toLongLong();
    // A value of 0 gets no entry, so it is not shown as a battery with no minutes left.
    if (empty > 0)
        source.insert(QStringLiteral("Time to Empty"), empty / 60);
    if (full > 0)
        source.insert(QStringLiteral("Time to Full Charge"), full / 60);
    return Supply{source, !onBattery};
}

int thermalState(const QString& root)
{
    const QDir dir(sysClass(root, "/sys/class/thermal"));
    // The result is the worst level reached in any zone: 0 for none, 1 passive, 2 hot, 3 critical.
    int worst = 0;
    for (const QString& name : dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString zone = dir.filePath(name);
        const auto temp = number(zone, "temp"); // m°C
        if (!temp)
            continue;
        // Trip points are numbered without gaps, so the first one that cannot be read ends the
        // zone; 64 is just a ceiling.
        for (int i = 0; i < 64; ++i) {
            const QByteArray base = "trip_point_" + QByteArray::number(i);
            const auto trip = number(zone, (base + "_temp").constData());
            if (!trip)
                break;
            // A threshold of 0 or less would count as reached at any normal temperature. With the
            // zone at 96000, a passive trip at 95000 counts and a critical one at 105000 does not,
            // which gives level 1.
            if (*trip <= 0 || *temp < *trip)
                continue;
            const QString type = attribute(zone, (base + "_type").constData());
            if (type == u"critical")
                worst = std::max(worst, 3);
            else if (type == u"hot")
                worst = std::max(worst, 2);
            else if (type == u"passive")
                worst = std::max(worst, 1);
        }
    }
    return worst;
}

bool hasThermalSensor(const QString& root)
{
    const QDir dir(sysClass(root, "/sys/class/thermal"));
    // A zone counts once its temperature can be read, which lets a caller tell a cool machine from
    // one that cannot measure.
    for (const QString& name : dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (number(dir.filePath(name), "temp"))
            return true;
    return false;
}

bool lowPower(const QDBusConnection& bus)
{
    struct Daemon {
        const char* service;
        const char* path;
    };
    // The daemon's old name first (Debian 12), then the name it has had since it moved under UPower.
    const Daemon daemons[] = {{"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"},
                              {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"}};
    for (const Daemon& d : daemons) {
        const QString service = QLatin1String(d.service);
        // The first daemon that answers decides, even when its profile is another one; the second
        // name is tried only if the first gives no reply.
        if (const auto props = properties(bus, service, QLatin1String(d.path), service))
            return props->value(QStringLiteral("ActiveProfile")).toString() == u"power-saver";
    }
    return false;
}

PowerReading read(const QString& root, const QDBusConnection& bus)
{
    Supply supply = sysfs(root);
    // UPower's answer replaces the whole Supply, including `providing`. If it has none either,
    // what sysfs said about the adapter stays.
    if (!supply.source)
        if (auto viaBus = upower(bus))
            supply = *viaBus;
    PowerReading reading =
        PowerReading::make(supply.source, std::nullopt, thermalState(root), lowPower(bus), supply.providing);
    reading.thermalSensors = hasThermalSensor(root);
    return reading;
}

PowerReading read()
{
    return read(QStringLiteral("/"), QDBusConnection::systemBus());
}

} // namespace PowerProbe
