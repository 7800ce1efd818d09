/*
 * Builds PowerReading values by hand, passes each to ThermalPowerRows::lines and compares the
 * returned rows by position. The thermal row comes first, the battery row or the no-battery note
 * second, and power source and low power close the list. Optional watt and time rows go between
 * the battery row and the power source, so indexes after the second row depend on the reading.
 */
#include "core/system/ThermalPowerRows.h"

#include <gtest/gtest.h>

namespace {

using Line = ThermalPowerRows::Line;
using Tone = ThermalPowerRows::Tone;

// Leaves kind and bar at their defaults, so it can stand for a plain label and value row but not
// for the note or the battery row.
Line row(const char* label, const QString& value, Tone tone)
{
    Line line;
    line.label = QString::fromUtf8(label);
    line.value = value;
    line.tone = tone;
    return line;
}

// Fields not set here, such as charging, watts and minutesLeft, keep their defaults; a test that
// needs them sets them on the returned copy.
PowerReading withBattery(std::optional<int> percent, bool onAC)
{
    PowerReading r;
    r.hasBattery = true;
    r.percent = percent;
    r.onAC = onAC;
    return r;
}

} // namespace

TEST(ThermalPowerRows, ADesktopShowsThermalTheNoteThenPowerAndLowPower)
{
    PowerReading r;
    r.onAC = true;
    Line note;
    note.kind = Line::Kind::note;
    note.value = ThermalPowerRows::noBattery;
    note.tone = Tone::faint;
    EXPECT_EQ(ThermalPowerRows::lines(r), (QList<Line>{row("THERMAL", QStringLiteral("NOMINAL"), Tone::ok), note,
                                                       row("POWER", QStringLiteral("AC"), Tone::ok),
                                                       row("LOW POWER", QStringLiteral("OFF"), Tone::dim)}));
    // The reading still has no battery, so the note keeps index 1 and the changed rows are found
    // at 0, 2 and 3.
    r.thermal = PowerReading::Thermal::critical;
    r.lowPower = true;
    r.onAC = false;
    const QList<Line> lines = ThermalPowerRows::lines(r);
    EXPECT_EQ(lines.front(), row("THERMAL", QStringLiteral("CRITICAL"), Tone::alert));
    EXPECT_EQ(lines[2], row("POWER", QStringLiteral("BATTERY"), Tone::warning));
    EXPECT_EQ(lines[3], row("LOW POWER", QStringLiteral("ON"), Tone::warning));
    EXPECT_EQ(ThermalPowerRows::thermalTone(PowerReading::Thermal::fair), Tone::warning);
    EXPECT_EQ(ThermalPowerRows::thermalTone(PowerReading::Thermal::serious), Tone::alert);
}

// A machine without temperature sensors says so instead of claiming a nominal state.
TEST(ThermalPowerRows, NoSensorsSaysSo)
{
    PowerReading r;
    r.thermalSensors = false;
    EXPECT_EQ(ThermalPowerRows::lines(r).front(), row("THERMAL", QStringLiteral("NO SENSORS"), Tone::dim));
}

TEST(ThermalPowerRows, BatteryLine)
{
    struct Case {
        std::optional<int> percent;
        bool onAC;
        const char* value;
        int full;
        Tone tone, barTone;
    };
    // The bar counts whole tens: 87 fills 8 cells, while 15 and 16 both fill 1. The alert starts
    // at 15 inclusive and needs the machine to be off AC. An unknown percentage off AC is treated
    // as an alert too, with an empty bar.
    const Case cases[] = {
        {87, false, "87%", 8, Tone::primary, Tone::ok},
        {15, false, "15%", 1, Tone::alert, Tone::alert},
        {15, true, "15%", 1, Tone::primary, Tone::ok},
        {16, false, "16%", 1, Tone::primary, Tone::ok},
        {std::nullopt, false, "--", 0, Tone::alert, Tone::alert},
        {100, false, "100%", 10, Tone::primary, Tone::ok},
    };
    for (const Case& c : cases) {
        const Line battery = ThermalPowerRows::lines(withBattery(c.percent, c.onAC))[1];
        EXPECT_EQ(battery.kind, Line::Kind::battery);
        EXPECT_EQ(battery.label, QStringLiteral("BATTERY"));
        EXPECT_EQ(battery.value, QLatin1String(c.value));
        EXPECT_EQ(battery.bar, QString(c.full, QChar(0x25AE)) + QString(10 - c.full, QChar(0x25AF))) << c.value;
        EXPECT_EQ(battery.tone, c.tone) << c.value;
        EXPECT_EQ(battery.barTone, c.barTone) << c.value;
    }
}

TEST(ThermalPowerRows, WattsAndTimeRows)
{
    struct Case {
        std::optional<double> watts;
        std::optional<int> minutes;
        bool charging;
        QList<Line> extra; // between the battery line and POWER
    };
    const QString minus(QChar(0x2212));
    // Label and sign follow the charging flag, not the sign of the number: -12.0 and 0.04 both
    // read as a drain with a minus, and 0.04 rounds to 0.0. Minutes split into hours and a
    // two-digit rest, so 135 gives 2h15m.
    const Case cases[] = {
        {-12.0, std::nullopt, false, {row("DRAIN", minus + QStringLiteral("12.0 W"), Tone::warning)}},
        {18.9, std::nullopt, true, {row("CHARGE", QStringLiteral("+18.9 W"), Tone::ok)}},
        {0.04, std::nullopt, false, {row("DRAIN", minus + QStringLiteral("0.0 W"), Tone::warning)}},
        {std::nullopt, 135, false, {row("LEFT", QStringLiteral("2h15m"), Tone::secondary)}},
        {std::nullopt, 42, true, {row("TO FULL", QStringLiteral("0h42m"), Tone::secondary)}},
        {std::nullopt, std::nullopt, false, {}},
    };
    for (const Case& c : cases) {
        // The charging flag doubles as onAC, which is why the power row below reads either AC with
        // charging or BATTERY.
        PowerReading r = withBattery(50, c.charging);
        r.charging = c.charging;
        r.watts = c.watts;
        r.minutesLeft = c.minutes;
        const QList<Line> lines = ThermalPowerRows::lines(r);
        // Four rows are fixed: thermal, battery, power and low power. This must be fatal, because
        // the indexing below would run past a shorter list.
        ASSERT_EQ(lines.size(), 4 + c.extra.size());
        EXPECT_EQ(lines.mid(2, c.extra.size()), c.extra);
        EXPECT_EQ(lines[2 + c.extra.size()].value,
                  c.charging ? QStringLiteral("AC · CHARGING") : QStringLiteral("BATTERY"));
    }
}
