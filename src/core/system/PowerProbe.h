#pragma once
// Gathers one PowerReading on Linux: the battery and adapters from <root>/sys/class/power_supply (UPower
// over D-Bus when sysfs has no battery), thermal pressure from the trip points of
// <root>/sys/class/thermal, and Low Power Mode from power-profiles-daemon's "power-saver" profile. Each
// D-Bus question waits at most a second and a missing service counts as "nothing to say". Blocking:
// call it off the main thread.
#include "core/system/PowerReading.h"

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace PowerProbe {

inline constexpr int busTimeoutMs = 1000;

struct Supply {
    std::optional<QVariantMap> source; // the battery's description in PowerReading's keys
    bool providing = true;             // mains power is what runs the machine
};

// The first system battery (by name) and whether any adapter is online. With adapters none online means
// battery power; without any, a battery that is not discharging means mains.
Supply sysfs(const QString& root);
// Sysfs lists a system battery: a few small files, cheap enough for the main thread.
bool hasBattery(const QString& root);
// UPower's display device, when it is a present battery.
std::optional<Supply> upower(const QDBusConnection& bus);
// 0 nominal, 1 fair (a passive trip reached), 2 serious (a hot trip), 3 critical; the worst zone wins.
// A machine without zones or trip points is nominal.
int thermalState(const QString& root);
// Some thermal zone reports a temperature.
bool hasThermalSensor(const QString& root);
// power-profiles-daemon's active profile is "power-saver"; false without the daemon.
bool lowPower(const QDBusConnection& bus);

PowerReading read(const QString& root, const QDBusConnection& bus);
// The machine's own: "/" and the system bus.
PowerReading read();

} // namespace PowerProbe
