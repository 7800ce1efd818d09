/*
 * Pins how csv() splits a list: runs of commas and spaces separate items, empty items vanish, and
 * tabs or line breaks stay inside an item.
 */
#include "core/base/Csv.h"

#include <gtest/gtest.h>

TEST(Csv, SplitsAtCommasAndSpacesOnly)
{
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"a, b,,c", {"a", "b", "c"}},
        {"", {}},
        {", ,", {}},
        {"gateway 1.1.1.1,8.8.8.8", {"gateway", "1.1.1.1", "8.8.8.8"}},
        {"a\tb, c", {"a\tb", "c"}},
        {"a\nb", {"a\nb"}},
        {"  x  ", {"x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(csv(QString::fromUtf8(c.text)), c.expected) << c.text;
}
