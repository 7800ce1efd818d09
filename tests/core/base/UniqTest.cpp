/*
 * Checks that repeated strings are dropped, first appearances keep their order and case counts.
 */
#include "core/base/Uniq.h"

#include <gtest/gtest.h>

TEST(Uniq, KeepsTheFirstOfEachExactString)
{
    EXPECT_EQ(uniq({"a", "b", "a", "A"}), (QStringList{"a", "b", "A"}));
    EXPECT_EQ(uniq({}), QStringList{});
    EXPECT_EQ(uniq({"x", "x", "x"}), QStringList{"x"});
}
