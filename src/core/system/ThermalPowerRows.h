#pragma once
// What the thermal and power widget shows for one reading, line by line, without a view.
#include "core/system/PowerReading.h"
#include "core/widgetkit/WidgetTone.h"

#include <QList>
#include <QString>

namespace ThermalPowerRows {

inline constexpr double period = 5; // seconds between readings
inline const QString waiting = QStringLiteral("reading power…");
inline const QString noBattery = QStringLiteral("no battery · desktop machine");
// THERMAL's value on a machine without temperature sensors, where a state would claim what nobody measured.
inline const QString noSensors = QStringLiteral("NO SENSORS");

using Tone = WidgetTone;

struct Line {
    enum class Kind {
        row,     // label, then the value in bold
        battery, // "BATTERY", the charge text, then the bar in barTone
        note,    // small print
    };
    Kind kind = Kind::row;
    QString label;
    QString value;
    Tone tone = Tone::ok;
    QString bar;
    Tone barTone = Tone::ok;

    bool operator==(const Line&) const = default;
};

Tone thermalTone(PowerReading::Thermal thermal);
// Ten cells: one "▮" per whole ten per cent, the rest "▯".
QString chargeBar(std::optional<int> percent);
QList<Line> lines(const PowerReading& reading);

} // namespace ThermalPowerRows
