/*
 * Feeds short byte streams to a small terminal and checks where the cursor lands, what the screen
 * shows and which rows count as wrapped. Two tables drive the broad checks, one for moves and one
 * for the wrap that is held back after a full row; the other tests look at scrolling, saved state
 * and absolute rows. The streams use one-based positions as the escape sequences do, while the
 * expected cursor positions are zero-based, row first.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::test::lines;
using vt::test::TestTerminal;

namespace {

// Row and column are zero-based: "\x1b[2;5f" is expected at row 1, column 4.
struct MoveCase {
    const char* name;
    int columns;
    const char* input;
    int row;
    int col;
};

// Every case runs on a 4-row screen.
const MoveCase kMoves[] = {
    {"cup clamps to the screen", 10, "\x1b[99;99H", 3, 9},
    {"cup without parameters homes", 10, "\x1b[3;3H\x1b[H", 0, 0},
    {"cup zero reads as one", 10, "\x1b[3;3H\x1b[0;0H", 0, 0},
    {"hvp is cup", 10, "\x1b[2;5f", 1, 4},
    {"cuu stops at the top margin", 10, "\x1b[2;4r\x1b[3;1H\x1b[9A", 1, 0},
    {"cuu above the region goes to the top", 10, "\x1b[3;4r\x1b[2;1H\x1b[9A", 0, 0},
    {"cud stops at the bottom margin", 10, "\x1b[1;3r\x1b[2;1H\x1b[9B", 2, 0},
    {"cud below the region goes to the bottom", 10, "\x1b[1;2r\x1b[3;1H\x1b[9B", 3, 0},
    {"cuf clamps at the right edge", 10, "\x1b[99C", 0, 9},
    {"cub clamps at the left edge", 10, "abc\x1b[99D", 0, 0},
    {"cuf zero moves one", 10, "\x1b[0C", 0, 1},
    {"origin mode makes cup relative", 10, "\x1b[2;3r\x1b[?6h\x1b[1;2H", 1, 1},
    {"origin mode clamps cup to the region", 10, "\x1b[2;3r\x1b[?6h\x1b[9;1H", 2, 0},
    {"origin mode homes on set", 10, "\x1b[2;3r\x1b[4;4H\x1b[?6h", 1, 0},
    {"origin mode reset homes to the screen", 10, "\x1b[2;3r\x1b[?6h\x1b[?6l", 0, 0},
    {"vpa honours origin mode", 10, "\x1b[2;3r\x1b[?6h\x1b[2d", 2, 0},
    {"vpa keeps the column", 10, "\x1b[1;5H\x1b[3d", 2, 4},
    {"cha and hpa set the column", 10, "\x1b[5G\x1b[2;1H\x1b[7`", 1, 6},
    {"cnl goes down to column one", 10, "abc\x1b[2E", 2, 0},
    {"cpl goes up to column one", 10, "\x1b[3;5H\x1b[2F", 0, 0},
    {"hpr and vpr move relative", 10, "\x1b[3a\x1b[2e", 2, 3},
    {"tab goes to the next stop", 20, "\t", 0, 8},
    {"tab stops at the last column", 20, "\t\t\t\t", 0, 19},
    {"cht moves several stops", 30, "\x1b[3I", 0, 24},
    {"cbt moves back a stop", 20, "\x1b[15G\x1b[Z", 0, 8},
    {"cbt stops at column one", 20, "\x1b[5G\x1b[9Z", 0, 0},
    {"hts sets a stop", 20, "\x1b[3G\x1bH\x1b[G\t", 0, 2},
    {"tbc 0 clears the stop at the cursor", 20, "\x1b[9G\x1b[g\x1b[G\t", 0, 16},
    {"tbc 3 clears every stop", 20, "\x1b[3g\t", 0, 19},
    {"backspace stops at column one", 10, "\b\b", 0, 0},
    {"carriage return and line feed", 10, "abc\r\nd", 1, 1},
    {"vertical tab and form feed are line feeds", 10, "a\x0b\x0c", 2, 1},
    {"decsc and decrc", 10, "\x1b[2;3H\0337\x1b[H\0338", 1, 2},
    {"scosc and scorc", 10, "\x1b[3;4H\x1b[s\x1b[H\x1b[u", 2, 3},
    {"decrc without a save homes", 10, "\x1b[3;4H\0338", 0, 0},
    {"ind at the bottom stays on the last row", 10, "\x1b[4;2H\033D", 3, 1},
    {"nel goes to column one of the next row", 10, "abc\033E", 1, 0},
    {"ri at the top stays on the top row", 10, "\x1b[1;3H\x1bM", 0, 2},
};

// The start position decides which limit applies. With margins 2 to 4, nine up from row 3 stops at
// zero-based row 1, the margin; with margins 3 and 4, the same move from row 2 begins above the
// region and reaches row 0.
TEST(ScreenCursor, MovesFollowMarginsAndClamps)
{
    for (const MoveCase& c : kMoves) {
        // A new terminal for each case keeps margins, origin mode and tab stops set by one row of
        // the table from changing the next.
        TestTerminal t(c.columns, 4);
        t << c.input;
        EXPECT_EQ(t.cursor(), std::make_pair(c.row, c.col)) << c.name;
    }
}

// The tenth letter leaves the cursor on column 9 instead of moving it past the edge. Only the next
// printed character carries out the wrap.
TEST(ScreenCursor, PrintAtLastColumnWaitsToWrap)
{
    TestTerminal t(10, 3);
    t << "abcdefghij";
    EXPECT_EQ(t.cursor(), std::make_pair(0, 9));
    EXPECT_FALSE(t.term.rowWrapped(t.abs(0)));
    t << "k";
    EXPECT_EQ(t.screen(), lines({"abcdefghij", "k", ""}));
    EXPECT_EQ(t.cursor(), std::make_pair(1, 1));
    // The mark sits on the row that overflowed, and was still unset while the wrap was pending.
    EXPECT_TRUE(t.term.rowWrapped(t.abs(0)));
}

struct PendingCase {
    const char* name;
    const char* after; // sent after filling the first row of a 10x3 screen
    // Trailing blanks are not part of the text, but the three rows still give two newlines.
    const char* screen;
};

// X shows the state: it lands on the second row if the wrap is still pending, otherwise at the
// cursor. In the reverse index case the star fills column 9 of row 1 and sets a new pending wrap;
// moving up must drop it, so X replaces the j.
const PendingCase kPending[] = {
    {"carriage return clears it", "\rX", "Xbcdefghij\n\n"},
    {"cub moves from the last column", "\x1b[DX", "abcdefghXj\n\n"},
    {"backspace moves from the last column", "\bX", "abcdefghXj\n\n"},
    {"cup clears it", "\x1b[1;10HX", "abcdefghiX\n\n"},
    {"line feed keeps the column", "\nX", "abcdefghij\n         X\n"},
    {"without autowrap the last column is overwritten", "\x1b[?7lXYZ", "abcdefghiZ\n\n"},
    {"decsc keeps it", "\0337\x1b[H\0338X", "abcdefghij\nX\n"},
    {"a control does not clear it", "\aX", "abcdefghij\nX\n"},
    {"a tab does not clear it", "\tX", "abcdefghij\nX\n"},
    {"a rendition change does not clear it", "\x1b[1mX", "abcdefghij\nX\n"},
    {"reverse index clears it", "\x1b[2;1H\x1b[10G*\x1bMX", "abcdefghiX\n         *\n"},
    {"dch clears it", "\x1b[PX", "abcdefghiX\n\n"},
    {"erase in line clears it", "\x1b[KX", "abcdefghiX\n\n"},
};

TEST(ScreenCursor, PendingWrapClearsOnMoves)
{
    for (const PendingCase& c : kPending) {
        TestTerminal t(10, 3);
        t << "abcdefghij" << c.after;
        EXPECT_EQ(t.screen(), c.screen) << c.name;
    }
}

TEST(ScreenCursor, WrapAtBottomScrolls)
{
    TestTerminal t(10, 2);
    // Ten a's and ten b's fill both rows; the c then wraps at the bottom and pushes the a's into
    // the scrollback.
    t << "aaaaaaaaaabbbbbbbbbbc";
    EXPECT_EQ(t.screen(), lines({"bbbbbbbbbb", "c"}));
    // The end row is exclusive, so this reads just the oldest row kept.
    EXPECT_EQ(t.term.text(t.term.firstRow(), t.term.firstRow() + 1, vt::TextJoin::PerRow), "aaaaaaaaaa");
    EXPECT_TRUE(t.term.rowWrapped(t.term.firstRow()));
}

TEST(ScreenCursor, RestoreBringsBackRenditionAndCharset)
{
    TestTerminal t(10, 2);
    // Colour, bold and line drawing are set before the save and undone after it, so only the
    // restore can bring them back. Without the charset the cell would hold a plain q.
    t << "\x1b[31;1m\x1b(0\0337\x1b[0m\x1b(B\0338q";
    const vt::Cell& c = t.cell(0, 0);
    EXPECT_EQ(c.cp, U'\u2500');
    EXPECT_EQ(c.fg, vt::Color::indexed(1));
    EXPECT_TRUE(c.attrs & vt::Attr::Bold);
}

TEST(ScreenCursor, CursorStateReportsAbsoluteRow)
{
    TestTerminal t(10, 3);
    t << "1\r\n2\r\n3\r\n4\r\n5";
    const vt::CursorState c = t.term.cursor();
    EXPECT_EQ(c.screenRow, 2);
    // Two of the five lines have scrolled off, so the top visible row is 2 and screen row 2 is
    // absolute row 4.
    EXPECT_EQ(c.row, vt::AbsRow(4));
    EXPECT_EQ(t.term.topVisibleRow(), vt::AbsRow(2));
}

} // namespace
