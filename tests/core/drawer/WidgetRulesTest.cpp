/*
 * Checks the table that gives a widget kind its settings, its validation, its slot titles and its
 * panic looks. The first tests build small tables by hand and query them directly: a missing row,
 * the order of the option check and a kind's own check, and two rows for one kind. The last one
 * puts a table into the drawer fixture before the drawer is made and reads the results back from
 * the model.
 */
#include "core/widgetkit/WidgetRules.h"

#include "DrawerPrinters.h"
#include "DrawerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Messages = WidgetValidation::Messages;

// Both settings have a fixed list of options, but only "n" has a check of its own, so "m" shows
// what the option check does when nothing overrules it.
WidgetKindRules statsWithAChoice()
{
    return {.kind = WidgetKind::stats,
            .settings = {WidgetSetting{.key = "n", .label = "N", .options = {"1", "2"}},
                         WidgetSetting{.key = "m", .label = "M", .options = {"a", "b"}}},
            .check = [](WidgetChecker& check) {
                // This range is wider than the options: 5 is not in the list "1", "2", yet passes
                // here.
                check.numeric("n", {0, 10}, "N");
            }};
}

TEST(WidgetRules, AKindWithoutARowHasNoSettingsAndAcceptsAnything)
{
    const WidgetRules rules({statsWithAChoice()});
    EXPECT_TRUE(rules.settings(WidgetKind::clocks).isEmpty());
    EXPECT_EQ(rules.of(WidgetKind::clocks).kind, WidgetKind(WidgetKind::clocks));
    // Neither the junk number nor the unknown zone gives a message, because the clocks kind has no
    // row in this table.
    EXPECT_EQ(rules.validate({{"n", "junk"}, {"zones", "??"}}, WidgetKind::clocks), Messages{});
    EXPECT_EQ(rules.settings(static_cast<WidgetKind::Case>(200)).size(), 2) << "outside the cases reads as stats";
}

TEST(WidgetRules, TheOptionCheckRunsFirstAndTheKindsOwnCheckMayOverruleIt)
{
    struct Case {
        WidgetConfig config;
        Messages expected;
    };
    const WidgetRules rules({statsWithAChoice()});
    // With "5" the numeric check clears the option complaint; with "11" its range message stands
    // instead. "c" keeps the option message, and blank values give none.
    for (const Case& c : std::vector<Case>{
             {{{"n", "5"}, {"m", "a"}}, {}},
             {{{"n", " 2 "}, {"m", "c"}}, {{"m", "Choose one of: a, b"}}},
             {{{"n", "11"}}, {{"n", "N must be between 0 and 10 — got 11"}}},
             {{{"n", ""}, {"m", " "}}, {}},
         })
        EXPECT_EQ(rules.validate(c.config, WidgetKind::stats), c.expected) << c.config.value("n").toStdString();
}

TEST(WidgetRules, ALaterRowForAKindReplacesAnEarlierOne)
{
    // The later row has no check, so the last expectation also shows that the earlier row's check
    // is gone, not merged in.
    WidgetKindRules later{.kind = WidgetKind::stats, .settings = {WidgetSetting{.key = "x"}}};
    const WidgetRules rules({statsWithAChoice(), later});
    ASSERT_EQ(rules.settings(WidgetKind::stats).size(), 1);
    EXPECT_EQ(rules.settings(WidgetKind::stats).front().key, "x");
    EXPECT_EQ(rules.validate({{"n", "junk"}}, WidgetKind::stats), Messages{});
}

using HandedTable = DrawerTest::DrawerFixture;

// The drawer knows slot titles and panic looks only from the table it is given.
TEST_F(HandedTable, SlotTitlesAndPanicLooksComeFromTheTable)
{
    // The table has to be in place before makeWith builds the drawer.
    rules = WidgetRules({{.kind = WidgetKind::busy,
                          .slotTitle = [](const WidgetConfig& config, int) { return config.value("name").toUpper(); },
                          .panicLooks = {{{"look", "x"}}}}});
    // Slots 0 and 2 get the same title, so the second one is numbered; the clocks slot has no row
    // here and shows its standard title.
    DrawerModel& drawer = makeWith(
        {WidgetSlot(WidgetKind::busy, false, {{"name", "a"}}), WidgetSlot(WidgetKind::clocks),
         WidgetSlot(WidgetKind::busy, false, {{"name", "a"}}), WidgetSlot(WidgetKind::busy, false, {{"name", "b"}})});
    EXPECT_EQ(drawer.displayTitle(0), "A");
    EXPECT_EQ(drawer.displayTitle(1), "WORLD CLOCKS");
    EXPECT_EQ(drawer.displayTitle(2), "A 2");
    EXPECT_EQ(drawer.displayTitle(3), "B");

    drawer.togglePanic();
    ASSERT_TRUE(drawer.panicOn());
    // Panic replaces the clocks slot too: each slot is now of the one kind with a panic look,
    // carrying that look's config and a seed that the table did not supply.
    for (const WidgetSlot& slot : drawer.slotList()) {
        EXPECT_EQ(slot.kind, WidgetKind(WidgetKind::busy));
        EXPECT_EQ(slot.config.value("look"), "x");
        EXPECT_FALSE(slot.config.value("seed").isEmpty());
    }
}

} // namespace
