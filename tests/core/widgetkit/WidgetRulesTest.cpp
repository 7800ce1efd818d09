/*
 * Checks how WidgetRules turns a list of rows into a table, using small handmade rows in place of
 * the application's own. The rows decide the order of the kinds, what a lookup answers for an
 * unknown kind, which settings a kind has and how a config is validated. Several tests share the
 * row from statsWithAChoice(); the last one hands a table to a drawer and reads its effect back
 * from the slots.
 */
#include "core/widgetkit/WidgetRules.h"

#include "../drawer/DrawerPrinters.h"
#include "../drawer/DrawerTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Messages = WidgetValidation::Messages;

// The two rules for `n` disagree: its options are 1 and 2, while the check accepts numbers from 0
// to 10. `m` has options only, so the option check alone decides on it.
WidgetKindRules statsWithAChoice()
{
    return {.kind = WidgetKind(u"stats"),
            .settings = {WidgetSetting{.key = "n", .label = "N", .options = {"1", "2"}},
                         WidgetSetting{.key = "m", .label = "M", .options = {"a", "b"}}},
            .check = [](WidgetChecker& check) {
                check.numeric("n", {0, 10}, "N");
            }};
}

TEST(WidgetRules, ATitleIsShownWithEachWordCapitalized)
{
    struct Case {
        QString in, out;
    };
    // The rest of each word is lowered, also outside ASCII as in "ÉTÉ", and the double blank in "a
    // b" is kept.
    for (const Case& c : std::vector<Case>{
             {"SYS STATS", "Sys Stats"}, {"RADAR SWEEP", "Radar Sweep"}, {"", ""}, {"a  b", "A  B"}, {"ÉTÉ", "Été"}}) {
        const WidgetKindRules rules{.info = {.title = c.in}};
        EXPECT_EQ(rules.capitalizedTitle(), c.out) << c.in.toStdString();
    }
}

TEST(WidgetRules, AKindOutsideTheTableReadsAsItsFirstKind)
{
    const WidgetRules rules({statsWithAChoice()});
    EXPECT_EQ(rules.kinds(), QList<WidgetKind>{WidgetKind(u"stats")});
    // contains() and find() tell that a kind is unknown, while of() and settings() silently answer
    // with the first row. Code that must know the difference has to ask one of the first two.
    EXPECT_FALSE(rules.contains(WidgetKind(u"clocks")));
    EXPECT_EQ(rules.find(u"clocks"), std::nullopt);
    EXPECT_EQ(rules.of(WidgetKind(u"clocks")).kind, WidgetKind(u"stats"));
    EXPECT_EQ(rules.settings(WidgetKind(u"bogus")).size(), 2) << "outside the table reads as the first kind";
    EXPECT_EQ(WidgetRules().settings(WidgetKind(u"stats")).size(), 0) << "an empty table has no settings";
}

TEST(WidgetRules, KindsKeepTheOrderOfTheRowsAndFindIsExact)
{
    // Four rows give three kinds, because the second row for `a` takes over the place of the
    // first, between `b` and `c`.
    const WidgetRules rules({{.kind = WidgetKind(u"b")},
                             {.kind = WidgetKind(u"a")},
                             {.kind = WidgetKind(u"c")},
                             {.kind = WidgetKind(u"a"), .info = {.title = "A"}}});
    EXPECT_EQ(rules.kinds(), (QList<WidgetKind>{WidgetKind(u"b"), WidgetKind(u"a"), WidgetKind(u"c")}));
    EXPECT_EQ(rules.of(WidgetKind(u"a")).title(), "A") << "a later row replaces an earlier one in place";
    EXPECT_EQ(rules.find(u"c"), WidgetKind(u"c"));
    for (const char16_t* text : {u"", u"C", u" c", u"c "})
        EXPECT_EQ(rules.find(text), std::nullopt);
}

TEST(WidgetRules, TheOptionCheckRunsFirstAndTheKindsOwnCheckMayOverruleIt)
{
    struct Case {
        WidgetConfig config;
        Messages expected;
    };
    // In the first case 5 is not an option of `n`, yet the numeric check accepts it and no message
    // is left. For 11 the range message is the one that stands. Blank values and absent keys, such
    // as `m` in the third case, give no message, and " 2 " counts as the option 2.
    const WidgetRules rules({statsWithAChoice()});
    for (const Case& c : std::vector<Case>{
             {{{"n", "5"}, {"m", "a"}}, {}},
             {{{"n", " 2 "}, {"m", "c"}}, {{"m", "Choose one of: a, b"}}},
             {{{"n", "11"}}, {{"n", "N must be between 0 and 10 — got 11"}}},
             {{{"n", ""}, {"m", " "}}, {}},
         })
        EXPECT_EQ(rules.validate(c.config, WidgetKind(u"stats")), c.expected) << c.config.value("n").toStdString();
}

TEST(WidgetRules, ALaterRowForAKindReplacesAnEarlierOne)
{
    // Has neither a setting `n` nor a check. The whole row is replaced and nothing is merged, so
    // "junk" for `n` passes without a message below.
    WidgetKindRules later{.kind = WidgetKind(u"stats"), .settings = {WidgetSetting{.key = "x"}}};
    const WidgetRules rules({statsWithAChoice(), later});
    ASSERT_EQ(rules.settings(WidgetKind(u"stats")).size(), 1);
    EXPECT_EQ(rules.settings(WidgetKind(u"stats")).front().key, "x");
    EXPECT_EQ(rules.validate({{"n", "junk"}}, WidgetKind(u"stats")), Messages{});
}

using HandedTable = DrawerTest::DrawerFixture;

// The drawer knows slot titles and panic looks only from the table it is given.
TEST_F(HandedTable, SlotTitlesAndPanicLooksComeFromTheTable)
{
    // Set before makeWith() creates the drawer. The busy row makes its title from the slot's
    // config; clocks has no slotTitle, so its info title is shown.
    rules = WidgetRules({{.kind = WidgetKind(u"busy"),
                          .slotTitle = [](const WidgetConfig& config, int) { return config.value("name").toUpper(); },
                          .panicLooks = {{{"look", "x"}}}},
                         {.kind = WidgetKind(u"clocks"), .info = {.id = "clocks", .title = "WORLD CLOCKS"}}});
    DrawerModel& drawer =
        makeWith({WidgetSlot(WidgetKind(u"busy"), false, {{"name", "a"}}), WidgetSlot(WidgetKind(u"clocks")),
                  WidgetSlot(WidgetKind(u"busy"), false, {{"name", "a"}}),
                  WidgetSlot(WidgetKind(u"busy"), false, {{"name", "b"}})});
    // Numbering goes by title, not by kind: the second slot titled A becomes "A 2", while B, the
    // third busy slot, gets no number.
    EXPECT_EQ(drawer.displayTitle(0), "A");
    EXPECT_EQ(drawer.displayTitle(1), "WORLD CLOCKS");
    EXPECT_EQ(drawer.displayTitle(2), "A 2");
    EXPECT_EQ(drawer.displayTitle(3), "B");

    drawer.togglePanic();
    ASSERT_TRUE(drawer.panicOn());
    // Only the busy row has panic looks, so each slot shown is busy, the former clocks slot's
    // place included. `seed` is not part of the look in the table; it is added, and just has to be
    // filled.
    for (const WidgetSlot& slot : drawer.slotList()) {
        EXPECT_EQ(slot.kind, WidgetKind(WidgetKind(u"busy")));
        EXPECT_EQ(slot.config.value("look"), "x");
        EXPECT_FALSE(slot.config.value("seed").isEmpty());
    }
}

} // namespace
