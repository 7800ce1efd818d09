#include "ui/term/SelectionRules.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::vector<char32_t> row(std::u32string_view s)
{
    return {s.begin(), s.end()};
}
} // namespace

TEST(SelectionRules, DoubleClickSelectsTheRunAroundTheCell)
{
    struct Case {
        std::u32string line;
        int col;
        int from, to;
    };
    const Case cases[] = {
        {U"hello world", 1, 0, 4},
        {U"hello world", 8, 6, 10},
        {U"hello world", 5, 5, 5},                // the blank between words
        {U"cd ~/src/quor-term.git ok", 6, 3, 21}, // paths stay whole
        {U"see https://x.org/a?b=1 end", 10, 4, 22},
        {U"a(b)c", 2, 2, 2},       // brackets are not part of words
        {U"x ;; y", 2, 2, 3},      // a run of the same sign
        {U"x ;, y", 2, 2, 2},      // different signs are separate
        {U"漢漢字字 ab", 1, 0, 3}, // wide characters (both halves carry the character)
        {U"caf\u00e9s", 0, 0, 4},
        {U"end", 99, 0, 2}, // a column past the end is the last cell
    };
    for (const Case& c : cases) {
        const auto [from, to] = SelectionRules::wordAt(row(c.line), c.col);
        EXPECT_EQ(from, c.from) << "col " << c.col;
        EXPECT_EQ(to, c.to) << "col " << c.col;
    }
    EXPECT_EQ(SelectionRules::wordAt({}, 3), (std::pair{0, 0}));
}
