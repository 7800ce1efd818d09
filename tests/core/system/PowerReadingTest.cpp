/*
 * Checks how PowerReading::make joins a battery description, an optional gauge map, a thermal
 * number and two flags into one reading, and how thermal states turn into text and back. Most
 * tests walk a table: battery() gives a present internal battery, a case adds or replaces keys,
 * and one or two fields of the result are compared. An empty optional in a table means the reading
 * must hold no value there, which is not the same as zero.
 */
#include "core/system/PowerReading.h"

#include <gtest/gtest.h>

namespace {

using Thermal = PowerReading::Thermal;

// Keys in `extra` replace the defaults, because insert() overwrites an existing key: passing "Is
// Present" as false gives a battery that is not there.
QVariantMap battery(QVariantMap extra = {})
{
    QVariantMap source{{QStringLiteral("Type"), QStringLiteral("InternalBattery")},
                       {QStringLiteral("Is Present"), true}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        source.insert(it.key(), it.value());
    return source;
}

} // namespace

TEST(PowerReading, WithoutABatteryOnlyTheThermalStateAndTheMainsFlagCount)
{
    // The last two arguments are the low-power flag and whether the mains provide the power. The
    // expected reading starts from the defaults, so the comparison also covers fields that must
    // stay unset without a battery.
    const PowerReading r = PowerReading::make(std::nullopt, std::nullopt, 2, true, false);
    PowerReading expected;
    expected.thermal = Thermal::serious;
    expected.lowPower = true;
    expected.onAC = false;
    EXPECT_EQ(r, expected);

    // A power source of another type does not count as a battery, even though it has no presence
    // flag.
    EXPECT_FALSE(PowerReading::make(QVariantMap{{QStringLiteral("Type"), QStringLiteral("UPS")}}, {}, 0, false, true)
                     .hasBattery);
    EXPECT_FALSE(PowerReading::make(battery({{QStringLiteral("Is Present"), false}}), {}, 0, false, true).hasBattery);
    // Missing keys, or a presence flag that is not a Boolean, count as an internal battery that is there.
    EXPECT_TRUE(PowerReading::make(QVariantMap{}, {}, 0, false, true).hasBattery);
    EXPECT_TRUE(PowerReading::make(battery({{QStringLiteral("Is Present"), QStringLiteral("no")}}), {}, 0, false, true)
                    .hasBattery);
}

TEST(PowerReading, ThermalStates)
{
    struct Case {
        int state;
        Thermal thermal;
        const char* raw;
    };
    // Numbers outside 0 to 3, here 7 and -1, fall back to nominal.
    const Case cases[] = {{0, Thermal::nominal, "NOMINAL"}, {1, Thermal::fair, "FAIR"},
                          {2, Thermal::serious, "SERIOUS"}, {3, Thermal::critical, "CRITICAL"},
                          {7, Thermal::nominal, "NOMINAL"}, {-1, Thermal::nominal, "NOMINAL"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PowerReading::thermalFrom(c.state), c.thermal) << c.state;
        EXPECT_EQ(PowerReading::rawValue(c.thermal), QLatin1String(c.raw));
        EXPECT_EQ(PowerReading::fromRawValue(QLatin1String(c.raw)), c.thermal);
    }
    // Text is matched by exact case, and unknown text gives no state instead of falling back to
    // nominal as unknown numbers do.
    EXPECT_EQ(PowerReading::fromRawValue(QStringLiteral("nominal")), std::nullopt);
}

TEST(PowerReading, ChargeFromCapacities)
{
    struct Case {
        QVariant current, maximum;
        std::optional<int> percent;
    };
    // The percentage is rounded to the nearest whole number and held within 0 to 100: 4017 of 4630
    // is 86.8, so 87, while 120 of 100 gives 100 and -5 gives 0. A maximum of zero, a missing
    // value, a string or a floating-point capacity gives no percentage.
    const Case cases[] = {
        {4017, 4630, 87}, {15, 100, 15},         {1, 200, 1},  {5, 1000, 1}, // 0.5 rounds away from zero
        {4017, 0, {}},    {120, 100, 100},       {-5, 100, 0}, {QStringLiteral("40"), 100, {}},
        {40, 100.0, {}},  {QVariant(), 100, {}},
    };
    for (const Case& c : cases) {
        QVariantMap source = battery();
        // An invalid QVariant stands for a missing key, so nothing is inserted for it.
        if (c.current.isValid())
            source.insert(QStringLiteral("Current Capacity"), c.current);
        source.insert(QStringLiteral("Max Capacity"), c.maximum);
        EXPECT_EQ(PowerReading::make(source, {}, 0, false, true).percent, c.percent)
            << c.current.toString().toStdString() << '/' << c.maximum.toString().toStdString();
    }
}

TEST(PowerReading, WattsFromCurrentAndVoltage)
{
    struct Case {
        const char* name;
        QVariantMap source;
        std::optional<QVariantMap> gauge;
        std::optional<double> watts;
    };
    // Watts are milliamps times millivolts divided by a million, negative while discharging. 64536
    // is a signed 16-bit value stored unsigned: 64536 - 65536 = -1000, and -1000 * 12000 / 1e6 =
    // -12. Current and voltage are looked up separately, the gauge before the source, so the
    // source's 1000 mA can pair with the gauge's 12000 mV to give 12 W.
    const Case cases[] = {
        {"a 16-bit negative current", battery(),
         QVariantMap{{QStringLiteral("Amperage"), 64536}, {QStringLiteral("Voltage"), 12000}}, -12.0},
        {"charging", battery(), QVariantMap{{QStringLiteral("Amperage"), 1500}, {QStringLiteral("Voltage"), 12600}},
         18.9},
        {"instant amperage second", battery({{QStringLiteral("Current"), 9999}}),
         QVariantMap{{QStringLiteral("InstantAmperage"), -500}, {QStringLiteral("Voltage"), 10000}}, -5.0},
        {"the source's current and voltage last",
         battery({{QStringLiteral("Current"), -2000}, {QStringLiteral("Voltage"), 11000}}), std::nullopt, -22.0},
        {"the gauge's voltage first", battery({{QStringLiteral("Current"), 1000}, {QStringLiteral("Voltage"), 1}}),
         QVariantMap{{QStringLiteral("Voltage"), 12000}}, 12.0},
        {"no voltage", battery({{QStringLiteral("Current"), 1000}}), std::nullopt, std::nullopt},
        {"zero voltage", battery({{QStringLiteral("Current"), 1000}, {QStringLiteral("Voltage"), 0}}), std::nullopt,
         std::nullopt},
        {"no current", battery({{QStringLiteral("Voltage"), 12000}}), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const PowerReading r = PowerReading::make(c.source, c.gauge, 0, false, true);
        // A mismatch ends the test here, so the expected value is not dereferenced when it is
        // empty.
        ASSERT_EQ(r.watts.has_value(), c.watts.has_value()) << c.name;
        if (r.watts) {
            EXPECT_NEAR(*r.watts, *c.watts, 1e-9) << c.name;
        }
    }
}

TEST(PowerReading, TimeLeftAndTheBatterysOwnPowerState)
{
    struct Case {
        const char* name;
        QVariantMap source;
        // Passed as make's last argument. It decides onAC just when the battery has no "Power
        // Source State" of its own.
        bool providing;
        bool onAC;
        std::optional<int> minutes;
    };
    // "Time to Empty" counts off the mains and "Time to Full Charge" while charging. 65535 minutes
    // to empty and 0 minutes to full mean no estimate yet, so neither may show up as a time. In
    // "the battery's state wins" the flag says mains, but the battery's own state makes onAC
    // false, and so its 90 minutes count.
    const Case cases[] = {
        {"on battery", battery({{QStringLiteral("Time to Empty"), 135}}), false, false, 135},
        {"still working it out", battery({{QStringLiteral("Time to Empty"), 65535}}), false, false, std::nullopt},
        {"no time on mains", battery({{QStringLiteral("Time to Empty"), 135}}), true, true, std::nullopt},
        {"charging with no estimate",
         battery({{QStringLiteral("Is Charging"), true}, {QStringLiteral("Time to Full Charge"), 0}}), true, true,
         std::nullopt},
        {"charging", battery({{QStringLiteral("Is Charging"), true}, {QStringLiteral("Time to Full Charge"), 42}}),
         true, true, 42},
        {"the battery's state wins",
         battery({{QStringLiteral("Power Source State"), QStringLiteral("Battery Power")},
                  {QStringLiteral("Time to Empty"), 90}}),
         true, false, 90},
        {"AC in the battery's state", battery({{QStringLiteral("Power Source State"), QStringLiteral("AC Power")}}),
         false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const PowerReading r = PowerReading::make(c.source, {}, 0, false, c.providing);
        EXPECT_EQ(r.onAC, c.onAC) << c.name;
        EXPECT_EQ(r.minutesLeft, c.minutes) << c.name;
    }
}
