/*
 * Pins the arithmetic behind the drawer's width: its limits, the width restored at start, the
 * outcome of a drag and the scale of the content. The upper limit depends on the window, so most
 * cases pair a width with a window width. Infinite and not-a-number inputs must still end in a
 * finite result.
 */
#include "core/drawer/DrawerWidth.h"

#include "DrawerPrinters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

using DrawerWidth::Drag;

} // namespace

TEST(DrawerWidth, Constants)
{
    EXPECT_EQ(DrawerWidth::key, QStringLiteral("drawerWidth"));
    EXPECT_EQ(DrawerWidth::defaultWidth, 370);
    EXPECT_EQ(DrawerWidth::minimum, 300);
    EXPECT_EQ(DrawerWidth::collapseOvershoot, 80);
    EXPECT_EQ(DrawerWidth::terminalMinimum, 420);
}

TEST(DrawerWidth, MaximumAndClamp)
{
    struct Case {
        double window;
        double maximum;
    };
    // The rows follow the smaller of window / 2 and window - 420, raised to at least 300. For 1400
    // that is min(700, 980) = 700, for 800 it is min(400, 380) = 380, and for 700 the 280 is
    // raised to 300.
    const Case cases[] = {
        {1400, 700}, {840, 420}, {800, 380}, {720, 300},        {700, 300},
        {0, 300},    {-50, 300}, {inf, 300}, {notANumber, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(DrawerWidth::maximum(c.window), c.maximum);
        EXPECT_EQ(DrawerWidth::clamp(10000, c.window), c.maximum);
        EXPECT_EQ(DrawerWidth::clamp(100, c.window), 300);
    }
    EXPECT_EQ(DrawerWidth::clamp(500, 1400), 500);
    // Comparisons with not-a-number are false, so plain limit checks could let it through.
    EXPECT_EQ(DrawerWidth::clamp(notANumber, 1400), 300);
    EXPECT_EQ(DrawerWidth::clamp(inf, 1400), 700);
    EXPECT_EQ(DrawerWidth::clamp(-inf, 1400), 300);
}

TEST(DrawerWidth, Restored)
{
    struct Case {
        const char* name;
        std::optional<double> stored;
        double window;
        double expected;
    };
    // Zero, negative and non-finite values count as nothing stored and give 370, then limited by
    // the window. A stored 250 is a real width, so it is raised to 300 instead.
    const Case cases[] = {
        {"nothing stored, wide window", std::nullopt, 1400, 370},
        {"nothing stored, narrow window", std::nullopt, 700, 300},
        {"nothing stored, window just wider than the default needs", std::nullopt, 800, 370},
        {"stored 500, window 800", 500.0, 800, 380},
        {"stored 500, window 1400", 500.0, 1400, 500},
        {"stored below the minimum", 250.0, 1400, 300},
        {"stored zero", 0.0, 1400, 370},
        {"stored negative", -20.0, 1400, 370},
        {"stored infinity", inf, 1400, 370},
        {"stored not a number", notANumber, 1400, 370},
        {"stored not a number, narrow window", notANumber, 700, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawerWidth::restored(c.stored, c.window), c.expected);
    }
}

TEST(DrawerWidth, DragWidensLeftAndCollapsesPastTheOvershoot)
{
    struct Case {
        double start;
        double translation;
        double window;
        Drag expected;
    };
    // The raw width is start - translation. At 150 it is 220, exactly 80 below the minimum, and
    // still gives 300; at 151 it is 219 and collapses.
    const Case cases[] = {
        {370, 100, 1400, Drag::width(300)},        {370, 150, 1400, Drag::width(300)}, // exactly 220
        {370, 151, 1400, Drag::collapse()},        {370, -500, 1400, Drag::width(700)},
        {370, -30, 1400, Drag::width(400)},        {370, 0, 700, Drag::width(300)},
        {370, inf, 1400, Drag::collapse()},        {370, -inf, 1400, Drag::width(700)},
        {370, notANumber, 1400, Drag::width(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translation);
        EXPECT_EQ(DrawerWidth::drag(c.start, c.translation, c.window), c.expected);
    }
}

TEST(DrawerWidth, DragResultsCompareByCaseAndWidth)
{
    EXPECT_EQ(Drag::collapse(), Drag::collapse());
    EXPECT_EQ(Drag::width(300), Drag::width(300));
    EXPECT_NE(Drag::width(300), Drag::width(301));
    EXPECT_NE(Drag::width(300), Drag::collapse());
}

TEST(DrawerWidth, ContentScale)
{
    struct Case {
        double width;
        double scale;
    };
    // The scale is width / 370 held between 1 and 1.5: 444 gives 1.2, while 700 would give about
    // 1.89 and is capped.
    const Case cases[] = {{300, 1}, {370, 1}, {444, 1.2}, {555, 1.5}, {700, 1.5}, {notANumber, 1}, {inf, 1.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(DrawerWidth::contentScale(c.width), c.scale) << c.width;
}
