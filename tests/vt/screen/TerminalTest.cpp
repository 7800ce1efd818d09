/*
 * Checks which rows the terminal reports as needing a redraw, and when its generation number
 * moves. Each damage test calls takeDamage once before its input, since that call empties the
 * record and leaves only the effect under test.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::test::TestTerminal;

namespace {

TEST(ScreenDamage, PrintDamagesItsRowOnly)
{
    TestTerminal t(10, 4);
    t.term.takeDamage();
    // Row 3 in the sequence is row 2 in the damage list, which counts from 0.
    t << "\x1b[3;2Hxy";
    const vt::Terminal::Damage d = t.term.takeDamage();
    EXPECT_FALSE(d.full);
    EXPECT_EQ(d.rows, std::vector<int>{2});
    EXPECT_TRUE(t.term.takeDamage().rows.empty()) << "taking damage clears it";
}

TEST(ScreenDamage, ScrollingAndScreenSwitchesDamageEverything)
{
    const char* inputs[] = {"\x1b[4;1H\n", "\x1b[?1049h", "\x1b[2J", "\x1b[?5h"};
    for (const char* in : inputs) {
        TestTerminal t(10, 4);
        t.term.takeDamage();
        t << in;
        const vt::Terminal::Damage d = t.term.takeDamage();
        EXPECT_TRUE(d.full) << in + 1;
        // Full damage still lists each row, so a caller that reads only the list misses nothing.
        EXPECT_EQ(d.rows.size(), 4u) << in + 1;
    }
}

TEST(ScreenDamage, RegionScrollDamagesTheRegion)
{
    // line feed at the bottom margin, reverse index at the top one, SU and SD by two
    const char* inputs[] = {"\x1b[4;1H\n", "\x1b[2;1H\x1bM", "\x1b[2S", "\x1b[2T"};
    for (const char* in : inputs) {
        TestTerminal t(10, 6);
        t << "\x1b[2;4r";
        // Taken after the margins are set, so that setting them cannot count towards the result.
        t.term.takeDamage();
        t << in;
        const vt::Terminal::Damage d = t.term.takeDamage();
        EXPECT_FALSE(d.full) << in + 1;
        // Margins 2 to 4 are rows 1 to 3 here; rows outside them stay undamaged.
        EXPECT_EQ(d.rows, (std::vector<int>{1, 2, 3})) << in + 1;
    }
}

TEST(ScreenDamage, GenerationBumpsOnlyOnVisibleChange)
{
    TestTerminal t(10, 4);
    const uint64_t g0 = t.term.generation();
    t << "a";
    const uint64_t g1 = t.term.generation();
    EXPECT_GT(g1, g0);
    t << "\x1b[c\x1b]133;B\a";
    EXPECT_EQ(t.term.generation(), g1) << "a query changes nothing on screen";
    t.term.resize(20, 4);
    EXPECT_GT(t.term.generation(), g1);
}

} // namespace
