/*
 * Checks the arithmetic of a radar scope without drawing it. The static functions turn setting
 * texts into limits, sizes into a radius, and time into a sweep angle; frame() combines them with
 * a fixed list of blips into positions, opacities, a count and a bearing. Angles are radians and
 * wrap at a full turn.
 */
#include "core/ambient/RadarSweep.h"

#include <gtest/gtest.h>
#include <numbers>

namespace {
constexpr double pi = std::numbers::pi;
}

TEST(RadarSweep, Settings)
{
    struct Case {
        const char* text;
        double speed;
        int contacts;
    };
    // Speed is held to 0.25–4 and contacts to 1–20, with fractions cut: 2.9 gives 2. Unreadable
    // text gives the defaults 1 and 7, whereas "nan" counts as a number and ends at the lower
    // limits.
    const Case cases[] = {
        {"5", 4, 5},    {"0.1", 0.25, 1}, {"0,5", 0.5, 1}, {"word", 1, 7},  {"", 1, 7},
        {"0", 0.25, 1}, {"2.9", 2.9, 2},  {"25", 4, 20},   {"-3", 0.25, 1}, {"nan", 0.25, 1},
        {"inf", 4, 20}, {"1e9", 4, 20},   {"20", 4, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(RadarSweep::speedSetting(QString::fromUtf8(c.text)), c.speed);
        EXPECT_EQ(RadarSweep::contactsSetting(QString::fromUtf8(c.text)), c.contacts);
    }
}

TEST(RadarSweep, Geometry)
{
    // The radius is half the shorter side less 6, but at least 10: a 20 by 20 area would give 4,
    // and 200 by 100 gives 44.
    EXPECT_DOUBLE_EQ(RadarSweep::radius(20, 20), 10);
    EXPECT_DOUBLE_EQ(RadarSweep::radius(200, 100), 44);
    EXPECT_DOUBLE_EQ(RadarSweep::radius(400, 300), 144);
    EXPECT_DOUBLE_EQ(RadarSweep::sweepAngle(1, 0), 0);
    EXPECT_DOUBLE_EQ(RadarSweep::sweepAngle(1, 1), 1.6);
    // The angle is 3.2 × (2π / 1.6 + 0.5) = 4π + 1.6, and whole turns are dropped.
    EXPECT_NEAR(RadarSweep::sweepAngle(2, 2 * pi / 1.6 + 0.5), 1.6, 1e-9); // one and a bit turns
    EXPECT_NEAR(RadarSweep::peakStop, 0.1430962093339231, 1e-15);
    EXPECT_NEAR(RadarSweep::lineStop, 0.1432394487827058, 1e-15);
}

TEST(RadarSweep, ContactsFadeBehindTheSweep)
{
    EXPECT_DOUBLE_EQ(RadarSweep::alpha(1.0, 1.0), 1);
    EXPECT_NEAR(RadarSweep::alpha(1.0 + pi / 2, 1.0), 1 - (pi / 2) / 2.5, 1e-12);
    EXPECT_NEAR(RadarSweep::alpha(1.0 + pi / 2, 1.0), 0.37, 0.005);
    EXPECT_DOUBLE_EQ(RadarSweep::alpha(1.0 + 2.5, 1.0), 0);
    // The sweep is 2π − 0.01 past this contact, far more than the 2.5 radians a contact takes to
    // fade.
    EXPECT_DOUBLE_EQ(RadarSweep::alpha(0.99, 1.0), 0); // just ahead of the sweep: a whole turn behind
    EXPECT_NEAR(RadarSweep::alpha(0.2, 2 * pi - 0.3), 1 - 0.5 / 2.5, 1e-12); // across the wrap
}

TEST(RadarSweep, AFrameCountsOnlyTheShownLitContacts)
{
    // Blips at bearings 0, π/2, π, 3π/2 at half the radius.
    const RadarSweep sweep({{0, 0.5}, {pi / 2, 0.5}, {pi, 0.5}, {3 * pi / 2, 0.5}});
    // The small addition keeps rounding from leaving the sweep short of π/2, where the second blip
    // would be dark instead of at full strength.
    const double atHalfPi = (pi / 2) / 1.6 + 1e-9; // just after the sweep reaches π/2 at speed 1

    RadarSweep::Frame f = sweep.frame(200, 200, atHalfPi, 1, 7);
    EXPECT_EQ(f.centre, QPointF(100, 100));
    EXPECT_DOUBLE_EQ(f.radius, 94);
    ASSERT_EQ(f.contacts.size(), 4);
    EXPECT_NEAR(f.contacts[0].alpha, 1 - (pi / 2) / 2.5, 1e-9);
    EXPECT_NEAR(f.contacts[1].alpha, 1, 1e-9);
    EXPECT_DOUBLE_EQ(f.contacts[2].alpha, 0);
    EXPECT_DOUBLE_EQ(f.contacts[3].alpha, 0);
    EXPECT_NEAR(f.contacts[1].centre.x(), 100, 1e-9);
    EXPECT_NEAR(f.contacts[1].centre.y(), 147, 1e-9); // down the screen: angles turn clockwise
    EXPECT_EQ(f.lit, 2);
    EXPECT_EQ(f.count(), QStringLiteral("CONTACTS 2"));
    EXPECT_EQ(f.bearing(), QStringLiteral("BRG 090°"));

    // The blip at π/2 is lit too but is not among the shown ones, so it must not be counted.
    f = sweep.frame(200, 200, atHalfPi, 1, 1);
    EXPECT_EQ(f.contacts.size(), 1);
    EXPECT_EQ(f.lit, 1);

    // Just before the sweep reaches 0 every blip is more than 2.375 radians behind it but the one at 3π/2.
    f = sweep.frame(200, 200, (2 * pi - 0.001) / 1.6, 1, 20);
    EXPECT_EQ(f.lit, 1);
    // 359.94° is rounded to 360 and not folded back to 000, which appears only near the start of a
    // turn.
    EXPECT_EQ(f.bearing(), QStringLiteral("BRG 360°"));
    EXPECT_EQ(sweep.frame(200, 200, 0, 1, 20).bearing(), QStringLiteral("BRG 000°"));
}

TEST(RadarSweep, RandomBlipsStayWithinTheScope)
{
    QRandomGenerator random(42);
    const RadarSweep sweep(&random);
    // As many blips as the highest contacts setting allows, so each setting can be met from the
    // list.
    ASSERT_EQ(sweep.blips().size(), 20);
    for (const RadarSweep::Blip& blip : sweep.blips()) {
        EXPECT_GE(blip.a, 0);
        EXPECT_LT(blip.a, 2 * pi);
        EXPECT_GE(blip.d, 0.2);
        EXPECT_LE(blip.d, 0.95);
    }
}
