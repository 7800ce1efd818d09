/*
 * Checks the index arithmetic for tabs: stepping wraps around the ends and heeds only the sign of
 * the delta, while the neighbour lookup does not wrap and gives nothing for a lone tab or an index
 * out of range.
 */
#include "core/term/TabRules.h"

#include <gtest/gtest.h>

TEST(TabRules, StepWrapsAroundInBothDirections)
{
    struct Case {
        qsizetype index, count;
        int delta;
        qsizetype expected;
    };
    const Case cases[] = {
        {0, 3, 1, 1},  {2, 3, 1, 0},  // the last steps to the first
        {0, 3, -1, 2}, {0, 3, 0, 2},  // back from the first, and 0 counts as back
        {1, 3, 5, 2},  {1, 3, -7, 0}, // only the direction counts
        {0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " of " << c.count << " by " << c.delta);
        EXPECT_EQ(TabRules::step(c.index, c.count, c.delta), c.expected);
    }
}

TEST(TabRules, NeighbourIsTheNextMemberOrThePreviousForTheLast)
{
    EXPECT_EQ(TabRules::neighbour(0, 3), 1);
    EXPECT_EQ(TabRules::neighbour(1, 3), 2);
    // From the last index, 2, the result is the one before it, 1, and not a wrapped 0.
    EXPECT_EQ(TabRules::neighbour(2, 3), 1);
    EXPECT_EQ(TabRules::neighbour(0, 1), std::nullopt);
    EXPECT_EQ(TabRules::neighbour(-1, 3), std::nullopt);
    EXPECT_EQ(TabRules::neighbour(3, 3), std::nullopt);
}
