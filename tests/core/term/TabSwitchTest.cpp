/*
 * Checks which tab a digit selects and when the tab strip is shown. Digits 1 to 8 go by position
 * and 9 takes the last tab, with no result for a missing tab, a digit outside 1 to 9 or fewer than
 * two tabs. The strip appears from two tabs on, or at any count when the setting asks for it.
 */
#include "core/term/TabSwitch.h"

#include "core/term/TabStripVisibility.h"

#include <gtest/gtest.h>

TEST(TabSwitch, DigitsSelectByPositionAndNineTheLastTab)
{
    struct Case {
        int digit;
        int tabs;
        std::optional<int> expected;
    };
    // With 12 tabs, 8 gives index 7 and 9 gives index 11, so the tabs at 8, 9 and 10 have no digit
    // of their own.
    const std::vector<Case> cases{
        {1, 3, 0},
        {3, 3, 2},
        {4, 3, std::nullopt},
        {8, 8, 7},
        {8, 12, 7},
        {9, 3, 2},
        {9, 2, 1},
        {9, 12, 11},
        {1, 1, std::nullopt},
        {9, 1, std::nullopt},
        {1, 0, std::nullopt},
        {0, 3, std::nullopt},
        {10, 12, std::nullopt},
        {-1, 3, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "digit " << row.digit << " of " << row.tabs);
        EXPECT_EQ(TabSwitch::index(row.digit, row.tabs), row.expected);
    }
    const QStringList expected{"Select Tab 1", "Select Tab 2", "Select Tab 3", "Select Tab 4",   "Select Tab 5",
                               "Select Tab 6", "Select Tab 7", "Select Tab 8", "Select Last Tab"};
    EXPECT_EQ(TabSwitch::menuTitles(), expected);
}

TEST(TabStripVisibility, ShownWithSeveralTabsOrWhenAskedFor)
{
    struct Case {
        int tabs;
        bool always;
        bool expected;
    };
    const std::vector<Case> cases{{0, false, false}, {1, false, false}, {2, false, true},
                                  {1, true, true},   {0, true, true},   {5, true, true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.tabs << " tabs, always " << row.always);
        EXPECT_EQ(TabStripVisibility::visible(row.tabs, row.always), row.expected);
    }
    EXPECT_EQ(TabStripVisibility::alwaysKey, "alwaysShowTabBar");
}
