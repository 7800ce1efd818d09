/*
 * Turns the loosely typed property maps of a battery and its gauge into one PowerReading. The
 * small readers at the top yield a value only when the key holds an expected type, so make()
 * treats absent and mistyped entries alike and moves on to its next choice. It fills the thermal,
 * low-power and mains fields before the early returns, so they hold for a machine without a
 * battery too.
 */
#include "core/system/PowerReading.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::optional<qint64> integer(const std::optional<QVariantMap>& map, const char* key)
{
    if (!map)
        return std::nullopt;
    const QVariant value = map->value(QLatin1String(key));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Above the signed maximum the conversion would come out negative, so the value counts as
        // missing.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<bool> boolean(const std::optional<QVariantMap>& map, const char* key)
{
    if (!map)
        return std::nullopt;
    const QVariant value = map->value(QLatin1String(key));
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> text(const std::optional<QVariantMap>& map, const char* key)
{
    if (!map)
        return std::nullopt;
    const QVariant value = map->value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<int> minutes(const std::optional<QVariantMap>& map, const char* key)
{
    const auto value = integer(map, key);
    if (value && *value >= 1 && *value <= 5999)
        return int(*value);
    return std::nullopt;
}

} // namespace

QString PowerReading::rawValue(Thermal thermal)
{
    switch (thermal) {
    case Thermal::fair:
        return QStringLiteral("FAIR");
    case Thermal::serious:
        return QStringLiteral("SERIOUS");
    case Thermal::critical:
        return QStringLiteral("CRITICAL");
    case Thermal::nominal:
        break;
    }
    return QStringLiteral("NOMINAL");
}

std::optional<PowerReading::Thermal> PowerReading::fromRawValue(const QString& text)
{
    // Goes through rawValue() so both directions share one spelling; the match is exact, case
    // included.
    for (const Thermal t : {Thermal::nominal, Thermal::fair, Thermal::serious, Thermal::critical})
        if (rawValue(t) == text)
            return t;
    return std::nullopt;
}

PowerReading::Thermal PowerReading::thermalFrom(int state)
{
    switch (state) {
    case 1:
        return Thermal::fair;
    case 2:
        return Thermal::serious;
    case 3:
        return Thermal::critical;
    default:
        return Thermal::nominal;
    }
}

PowerReading PowerReading::make(const std::optional<QVariantMap>& source, const std::optional<QVariantMap>& battery,
                                int thermalState, bool lowPower, bool providing)
{
    PowerReading r;
    r.thermal = thermalFrom(thermalState);
    r.lowPower = lowPower;
    r.onAC = providing;
    if (!source)
        return r;
    // A missing type is accepted; only a different one rules the source out.
    const auto type = text(source, "Type");
    if (type && *type != u"InternalBattery")
        return r;
    // An absent key compares unequal to false, so only an explicit false ends here.
    if (boolean(source, "Is Present") == false)
        return r;
    r.hasBattery = true;

    const auto current = integer(source, "Current Capacity");
    const auto maximum = integer(source, "Max Capacity");
    // With a maximum of zero or less, percent stays empty. 2999 of 4000 gives 74.975, rounded to
    // 75.
    if (current && maximum && *maximum > 0) {
        const double percent = std::round(double(*current) / double(*maximum) * 100.0);
        r.percent = int(std::clamp(percent, 0.0, 100.0));
    }

    // The source's own state overrides `providing`; any text other than "AC Power" means battery.
    if (const auto state = text(source, "Power Source State"))
        r.onAC = *state == u"AC Power";
    r.charging = boolean(source, "Is Charging").value_or(false);

    // Current and voltage fall back separately, so one may come from the gauge and the other from
    // the source.
    std::optional<qint64> amperage = integer(battery, "Amperage");
    if (!amperage)
        amperage = integer(battery, "InstantAmperage");
    if (!amperage)
        amperage = integer(source, "Current");
    std::optional<qint64> voltage = integer(battery, "Voltage");
    if (!voltage)
        voltage = integer(source, "Voltage");
    if (amperage && voltage && *voltage > 0) {
        // mV times mA is microwatts: a raw 65036 becomes -500 mA, and at 12000 mV that gives -6 W.
        qint64 ma = *amperage;
        // A gauge that reports a signed 16-bit current as unsigned.
        if (ma >= 32768 && ma <= 65535)
            ma -= 65536;
        r.watts = double(*voltage) * double(ma) / 1000000.0;
    }

    // Charging is checked second, so time to full replaces time to empty when both apply. On mains
    // without charging, minutesLeft stays empty.
    if (!r.onAC)
        if (const auto left = minutes(source, "Time to Empty"))
            r.minutesLeft = left;
    if (r.charging)
        if (const auto full = minutes(source, "Time to Full Charge"))
            r.minutesLeft = full;
    return r;
}
