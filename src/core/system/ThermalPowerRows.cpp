/*
 * Converts one power reading into an ordered list of display lines, each with its text and tones
 * already chosen. The thermal line comes first and the power source and low-power lines last;
 * between them stands either a single note or the battery block. Optional figures that are missing
 * leave out their line, except the charge, which shows "--".
 */
#include "core/system/ThermalPowerRows.h"

#include "core/system/CFormat.h"

#include <algorithm>
#include <cmath>

namespace ThermalPowerRows {

Tone thermalTone(PowerReading::Thermal thermal)
{
    // Serious and critical leave the switch to reach the alert below, which also catches a value
    // outside the enumeration.
    switch (thermal) {
    case PowerReading::Thermal::nominal:
        return Tone::ok;
    case PowerReading::Thermal::fair:
        return Tone::warning;
    case PowerReading::Thermal::serious:
    case PowerReading::Thermal::critical:
        break;
    }
    return Tone::alert;
}

QString chargeBar(std::optional<int> percent)
{
    // Integer division drops the remainder: 87 gives 8 filled cells and 2 empty, 9 gives none. A
    // missing charge counts as 0.
    const int n = std::clamp(percent.value_or(0) / 10, 0, 10);
    return QString(n, QChar(0x25AE)) + QString(10 - n, QChar(0x25AF));
}

static Line row(const QString& label, const QString& value, Tone tone)
{
    Line line;
    line.label = label;
    line.value = value;
    line.tone = tone;
    return line;
}

QList<Line> lines(const PowerReading& r)
{
    QList<Line> result;
    if (r.thermalSensors)
        result << row(QStringLiteral("THERMAL"), PowerReading::rawValue(r.thermal), thermalTone(r.thermal));
    else
        result << row(QStringLiteral("THERMAL"), noSensors, Tone::dim);
    if (!r.hasBattery) {
        Line note;
        note.kind = Line::Kind::note;
        note.value = noBattery;
        note.tone = Tone::faint;
        result << note;
    } else {
        // On mains power even a low charge is healthy; on battery, 15 or an unknown charge is an
        // alert.
        const bool healthy = r.percent.value_or(0) > 15 || r.onAC;
        Line battery;
        battery.kind = Line::Kind::battery;
        battery.label = QStringLiteral("BATTERY");
        battery.value = r.percent ? QString::number(*r.percent) + u'%' : QStringLiteral("--");
        battery.tone = healthy ? Tone::primary : Tone::alert;
        battery.bar = chargeBar(r.percent);
        battery.barTone = healthy ? Tone::ok : Tone::alert;
        result << battery;
        if (r.watts) {
            // The branch writes the sign itself and fabs removes the number's own, so -7.3 shows
            // one minus.
            const double w = *r.watts;
            if (w > 0.05)
                result << row(QStringLiteral("CHARGE"), cformat("+%.1f W", std::fabs(w)), Tone::ok);
            else
                result << row(QStringLiteral("DRAIN"), QChar(0x2212) + cformat("%.1f W", std::fabs(w)), Tone::warning);
        }
        // The same minutes count towards full or towards empty, depending on charging; 125 prints
        // as "2h05m".
        if (r.minutesLeft)
            result << row(r.charging ? QStringLiteral("TO FULL") : QStringLiteral("LEFT"),
                          cformat("%dh%02dm", *r.minutesLeft / 60, *r.minutesLeft % 60), Tone::secondary);
    }
    const QString power =
        r.onAC ? (r.charging ? QStringLiteral("AC · CHARGING") : QStringLiteral("AC")) : QStringLiteral("BATTERY");
    result << row(QStringLiteral("POWER"), power, r.onAC ? Tone::ok : Tone::warning);
    result << row(QStringLiteral("LOW POWER"), r.lowPower ? QStringLiteral("ON") : QStringLiteral("OFF"),
                  r.lowPower ? Tone::warning : Tone::dim);
    return result;
}

} // namespace ThermalPowerRows
