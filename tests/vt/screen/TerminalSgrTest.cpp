/*
 * Checks how SGR sequences set the attributes, colours and underline colour of the cells printed
 * after them. The main table pairs a sequence with the exact look expected of one printed X,
 * covering set and reset codes, both the semicolon and the colon form of extended colours, and
 * malformed input. Underline colour is tested apart because it is asked of the terminal by
 * position and not read from the cell. Rendition persists between writes, so each case needs a
 * terminal of its own.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::Attr::Blink;
using vt::Attr::Bold;
using vt::Attr::Dim;
using vt::Attr::Inverse;
using vt::Attr::Invisible;
using vt::Attr::Italic;
using vt::Attr::Overline;
using vt::Attr::Strike;
using vt::test::TestTerminal;

namespace {

// Puts the style number into the underline bits of the attribute word, so that an expected value
// can be compared with a cell's attrs directly or combined with flags such as Bold.
constexpr uint16_t ul(vt::UnderlineStyle s)
{
    return uint16_t(uint16_t(s) << vt::Attr::UnderlineShift);
}

struct SgrCase {
    const char* seq; // sent before printing "X" at the home position
    // Compared as a whole word, so an extra bit fails the case just as a missing one does.
    uint16_t attrs;
    vt::Color fg;
    vt::Color bg;
};

// A default-constructed colour stands for no colour set, which differs from palette index 0: code
// 30 must give idx(0), and code 39 must give this.
const vt::Color kDefault{};
vt::Color idx(int i)
{
    return vt::Color::indexed(uint8_t(i));
}
vt::Color rgb(int r, int g, int b)
{
    return vt::Color::rgb(uint8_t(r), uint8_t(g), uint8_t(b));
}

// Extended colours take their own arguments and leave the rest: in 38;5;1;4 the 1 is the palette
// index and the 4 turns on underline. In colon form the colour space slot may be empty, filled or
// left out, and all three give rgb(1, 2, 3). An empty parameter counts as 0, so ;32 resets before
// it sets green. An index of 999 leaves the earlier red alone, yet the 1 after it still sets bold.
// In the last case the list is longer than the terminal takes, so the final 3 has no effect.
const SgrCase kSgr[] = {
    {"\x1b[1m", Bold, kDefault, kDefault},
    {"\x1b[2m", Dim, kDefault, kDefault},
    {"\x1b[3m", Italic, kDefault, kDefault},
    {"\x1b[4m", ul(vt::UnderlineStyle::Single), kDefault, kDefault},
    {"\x1b[4:0m", 0, kDefault, kDefault},
    {"\x1b[4:1m", ul(vt::UnderlineStyle::Single), kDefault, kDefault},
    {"\x1b[4:2m", ul(vt::UnderlineStyle::Double), kDefault, kDefault},
    {"\x1b[4:3m", ul(vt::UnderlineStyle::Curly), kDefault, kDefault},
    {"\x1b[4:4m", ul(vt::UnderlineStyle::Dotted), kDefault, kDefault},
    {"\x1b[4:5m", ul(vt::UnderlineStyle::Dashed), kDefault, kDefault},
    {"\x1b[4:3m\x1b[4:9m", ul(vt::UnderlineStyle::Curly), kDefault, kDefault},
    {"\x1b[4:3;4:0m", 0, kDefault, kDefault},
    {"\x1b[21m", ul(vt::UnderlineStyle::Double), kDefault, kDefault},
    {"\x1b[5m", Blink, kDefault, kDefault},
    {"\x1b[6m", Blink, kDefault, kDefault},
    {"\x1b[7m", Inverse, kDefault, kDefault},
    {"\x1b[8m", Invisible, kDefault, kDefault},
    {"\x1b[9m", Strike, kDefault, kDefault},
    {"\x1b[53m", Overline, kDefault, kDefault},
    {"\x1b[1;2;3m\x1b[22m", Italic, kDefault, kDefault},
    {"\x1b[3;1m\x1b[23m", Bold, kDefault, kDefault},
    {"\x1b[4:3;1m\x1b[24m", Bold, kDefault, kDefault},
    {"\x1b[5;1m\x1b[25m", Bold, kDefault, kDefault},
    {"\x1b[7;1m\x1b[27m", Bold, kDefault, kDefault},
    {"\x1b[8;1m\x1b[28m", Bold, kDefault, kDefault},
    {"\x1b[9;1m\x1b[29m", Bold, kDefault, kDefault},
    {"\x1b[53;1m\x1b[55m", Bold, kDefault, kDefault},
    {"\x1b[1;4;7;31;42m\x1b[m", 0, kDefault, kDefault},
    {"\x1b[1;4;7;31;42m\x1b[0m", 0, kDefault, kDefault},
    {"\x1b[1;31m\x1b[;32m", 0, idx(2), kDefault},
    {"\x1b[30m", 0, idx(0), kDefault},
    {"\x1b[37m", 0, idx(7), kDefault},
    {"\x1b[31m\x1b[39m", 0, kDefault, kDefault},
    {"\x1b[40m", 0, kDefault, idx(0)},
    {"\x1b[47m", 0, kDefault, idx(7)},
    {"\x1b[41m\x1b[49m", 0, kDefault, kDefault},
    {"\x1b[90m", 0, idx(8), kDefault},
    {"\x1b[97m", 0, idx(15), kDefault},
    {"\x1b[100m", 0, kDefault, idx(8)},
    {"\x1b[107m", 0, kDefault, idx(15)},
    {"\x1b[38;5;200m", 0, idx(200), kDefault},
    {"\x1b[48;5;17m", 0, kDefault, idx(17)},
    {"\x1b[38;2;1;2;3m", 0, rgb(1, 2, 3), kDefault},
    {"\x1b[48;2;10;20;30m", 0, kDefault, rgb(10, 20, 30)},
    {"\x1b[38:5:200m", 0, idx(200), kDefault},
    {"\x1b[48:5:17m", 0, kDefault, idx(17)},
    {"\x1b[38:2::1:2:3m", 0, rgb(1, 2, 3), kDefault},
    {"\x1b[38:2:0:1:2:3m", 0, rgb(1, 2, 3), kDefault},
    {"\x1b[38:2:1:2:3m", 0, rgb(1, 2, 3), kDefault},
    {"\x1b[48:2::10:20:30m", 0, kDefault, rgb(10, 20, 30)},
    {"\x1b[38;2;1;2;3;1m", Bold, rgb(1, 2, 3), kDefault},
    {"\x1b[38;5;1;4m", ul(vt::UnderlineStyle::Single), idx(1), kDefault},
    {"\x1b[38:5:1;4m", ul(vt::UnderlineStyle::Single), idx(1), kDefault},
    {"\x1b[38:2::1:2:3;1m", Bold, rgb(1, 2, 3), kDefault},
    {"\x1b[1;38;5;9;48;2;7;8;9;3m", Bold | Italic, idx(9), rgb(7, 8, 9)},
    // malformed: nothing set, nothing read past the list, nothing crashes
    {"\x1b[38;5m", 0, kDefault, kDefault},
    {"\x1b[38m", 0, kDefault, kDefault},
    {"\x1b[38;2;1;2m", 0, kDefault, kDefault},
    {"\x1b[38;5;300m", 0, kDefault, kDefault},
    {"\x1b[38;2;300;0;0m", 0, kDefault, kDefault},
    {"\x1b[38:2m", 0, kDefault, kDefault},
    {"\x1b[38:5m", 0, kDefault, kDefault},
    {"\x1b[48:2:1:2m", 0, kDefault, kDefault},
    {"\x1b[31m\x1b[38;5;999;1m", Bold, idx(1), kDefault},
    {"\x1b[1:2:3:4m", Bold, kDefault, kDefault},
    {"\x1b[999m", 0, kDefault, kDefault},
    {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;3m", Bold, kDefault,
     kDefault},
};

TEST(ScreenSgr, AttributesAndColours)
{
    for (const SgrCase& c : kSgr) {
        TestTerminal t(10, 2);
        t << c.seq << "X";
        const vt::Cell& cell = t.cell(0, 0);
        // Adding 1 skips the ESC byte, which keeps the failure message printable.
        EXPECT_EQ(cell.cp, U'X') << c.seq + 1;
        EXPECT_EQ(cell.attrs, c.attrs) << c.seq + 1;
        EXPECT_EQ(cell.fg, c.fg) << c.seq + 1;
        EXPECT_EQ(cell.bg, c.bg) << c.seq + 1;
    }
}

TEST(ScreenSgr, UnderlineColour)
{
    struct Case {
        const char* seq;
        // Empty when the cell has no underline colour of its own, which is also the answer for a
        // plain underline.
        std::optional<vt::Color> color;
    };
    // The colour is stored even when no underline style is on, as the 58 cases show. Both 59 and a
    // full reset remove it, and an incomplete 58;5 sets nothing.
    const Case cases[] = {
        {"\x1b[58;5;3m", idx(3)},
        {"\x1b[58:5:3m", idx(3)},
        {"\x1b[58;2;1;2;3m", rgb(1, 2, 3)},
        {"\x1b[58:2::1:2:3m", rgb(1, 2, 3)},
        {"\x1b[58;5;3m\x1b[59m", std::nullopt},
        {"\x1b[58;5;3m\x1b[0m", std::nullopt},
        {"\x1b[58;5m", std::nullopt},
        {"\x1b[4m", std::nullopt},
    };
    for (const Case& c : cases) {
        TestTerminal t(10, 2);
        t << c.seq << "XY";
        EXPECT_EQ(t.term.underlineColorAt(t.abs(0), 0), c.color) << c.seq + 1;
        EXPECT_EQ(t.term.underlineColorAt(t.abs(0), 1), c.color) << c.seq + 1;
        // Column 2 was never printed to, so the colour must end with the text.
        EXPECT_EQ(t.term.underlineColorAt(t.abs(0), 2), std::nullopt) << c.seq + 1;
    }
}

TEST(ScreenSgr, RenditionAppliesToWholeRuns)
{
    TestTerminal t(10, 2);
    // Each stretch of letters arrives between two sequences, so its cells must all share one look,
    // and the reset must not reach back to the first three.
    t << "\x1b[1;31mabc\x1b[0mdef";
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(t.cell(0, col).fg, idx(1));
        EXPECT_TRUE(t.cell(0, col).attrs & Bold);
    }
    for (int col = 3; col < 6; ++col) {
        EXPECT_EQ(t.cell(0, col).fg, kDefault);
        EXPECT_EQ(t.cell(0, col).attrs, 0);
    }
}

} // namespace
