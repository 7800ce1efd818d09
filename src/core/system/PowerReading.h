#pragma once
// One reading of the machine's thermal state and power, and the one rule that turns the raw property
// dictionaries of the power sources into it. Every decision about keys, units, limits and fallbacks
// lives in make(), so it is tested without a battery.
#include <QString>
#include <QVariantMap>
#include <optional>

struct PowerReading {
    enum class Thermal { nominal, fair, serious, critical };

    Thermal thermal = Thermal::nominal;
    bool hasBattery = false;
    std::optional<int> percent; // 0…100
    bool onAC = false;          // draws mains power
    bool charging = false;
    std::optional<double> watts;    // into the battery; negative while it discharges
    std::optional<int> minutesLeft; // to empty on battery, to full while charging; 1…5999
    bool lowPower = false;
    // False when the machine reports no temperature at all (no thermal zone): the state says nothing then.
    bool thermalSensors = true;

    bool operator==(const PowerReading&) const = default;

    // "NOMINAL", "FAIR", "SERIOUS", "CRITICAL"
    static QString rawValue(Thermal thermal);
    static std::optional<Thermal> fromRawValue(const QString& text);
    // 0…3 as nominal…critical; anything else is nominal.
    static Thermal thermalFrom(int state);

    // `source`: the internal battery's description (keys "Type", "Is Present", "Current Capacity", "Max
    // Capacity", "Power Source State", "Is Charging", "Current" mA, "Voltage" mV, "Time to Empty", "Time to
    // Full Charge" minutes). `battery`: the battery's own gauge ("Amperage", "InstantAmperage" mA, "Voltage"
    // mV), read first. A value of the wrong type counts as missing.
    static PowerReading make(const std::optional<QVariantMap>& source, const std::optional<QVariantMap>& battery,
                             int thermal, bool lowPower, bool providing);
};
