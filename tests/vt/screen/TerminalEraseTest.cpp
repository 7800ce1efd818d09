/*
 * Feeds escape sequences to a small terminal and compares the visible rows with a literal picture
 * in which trailing blanks are dropped. Table cases run on a fresh terminal each, so no cursor
 * position, colour or protection carries over from one to the next. Separate tests cover what a
 * picture can't show: the background of erased cells, row numbering after the scrollback is
 * cleared, and the soft wrap flag.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::test::lines;
using vt::test::TestTerminal;

namespace {

struct EraseCase {
    const char* name;
    const char* input; // on a 10x3 screen
    // Rows are joined by newlines with none after the last, so a 3-row screen has two of them and
    // a 6-row screen five.
    const char* screen;
};

// Leaves the cursor on the third row at column 5, counted from 0, which is where the case "ed 2
// keeps the cursor" finds its X.
#define THREE_ROWS "aaaaa\r\nbbbbb\r\nccccc"

const EraseCase kErase[] = {
    {"ed 0 erases from the cursor down", THREE_ROWS "\x1b[2;3H\x1b[J", "aaaaa\nbb\n"},
    {"ed 1 erases up to and including the cursor", THREE_ROWS "\x1b[2;3H\x1b[1J", "\n   bb\nccccc"},
    {"ed 2 erases the screen", THREE_ROWS "\x1b[2J", "\n\n"},
    {"ed 2 keeps the cursor", THREE_ROWS "\x1b[2JX", "\n\n     X"},
    {"el 0 erases to the end of the line", THREE_ROWS "\x1b[2;3H\x1b[K", "aaaaa\nbb\nccccc"},
    {"el 1 erases to the cursor", THREE_ROWS "\x1b[2;3H\x1b[1K", "aaaaa\n   bb\nccccc"},
    {"el 2 erases the line", THREE_ROWS "\x1b[2;3H\x1b[2K", "aaaaa\n\nccccc"},
    {"ech erases without moving", "abcdef\x1b[2G\x1b[2XZ", "aZ def\n\n"},
    {"ech stops at the edge", "abcdef\x1b[4G\x1b[99X", "abc\n\n"},
    {"dch pulls the rest left", "abcdef\x1b[2G\x1b[2P", "adef\n\n"},
    {"dch past the edge clears to the end", "abcdef\x1b[3G\x1b[99P", "ab\n\n"},
    {"ich pushes the rest right", "abcdef\x1b[2G\x1b[2@", "a  bcdef\n\n"},
    {"ich pushes cells off the edge", "0123456789\x1b[1G\x1b[3@", "   0123456\n\n"},
    {"il inserts blank lines at the cursor", THREE_ROWS "\x1b[2;1H\x1b[L", "aaaaa\n\nbbbbb"},
    {"dl deletes lines at the cursor", THREE_ROWS "\x1b[1;1H\x1b[2M", "ccccc\n\n"},
    {"dl moves to the first column", THREE_ROWS "\x1b[1;3H\x1b[MX", "Xbbbb\nccccc\n"},
    {"decaln fills the screen", "\x1b#8", "EEEEEEEEEE\nEEEEEEEEEE\nEEEEEEEEEE"},
    {"dch on a wide character's right half blanks its left half", "a\u4e2db\x1b[3G\x1b[P", "a b\n\n"},
    {"ich on a wide character's right half splits it", "a\u4e2db\x1b[3G\x1b[@", "a   b\n\n"},
    {"ech over a right half blanks the left half", "\u4e2d\u6587\x1b[2G\x1b[X", "  \u6587\n\n"},
    {"dch of a left half removes the whole character", "\u4e2d\u6587\x1b[1G\x1b[P", " \u6587\n\n"},
    {"ich pushing a wide character off the edge drops it whole", "012345678\x1b[1G\x1b[P\x1b[9G\u4e2d\x1b[1G\x1b[@",
     " 12345678\n\n"},
};

TEST(ScreenErase, EraseInsertDeleteEditTheScreen)
{
    for (const EraseCase& c : kErase) {
        TestTerminal t(10, 3);
        t << c.input;
        EXPECT_EQ(t.screen(), c.screen) << c.name;
    }
}

// DECSCA marks the cells written after it; only the selective erases (DECSED, DECSEL) leave them.
TEST(ScreenErase, SelectiveEraseKeepsProtectedCells)
{
    // Parameter 1 turns protection on; 0, 2 and an empty parameter turn it off. In "decsel 0 from
    // the cursor" the row is abCDef with the cursor on b, so b, e and f go and "a CD" remains.
    const EraseCase cases[] = {
        {"decsel 2 keeps the protected word", "keep\033[1\"qPROT\033[0\"qfree\033[1;1H\033[?2K", "    PROT\n\n\n\n\n"},
        {"decsel 0 from the cursor", "ab\033[1\"qCD\033[2\"qef\033[1;2H\033[?K", "a CD\n\n\n\n\n"},
        {"decsel 1 up to the cursor", "ab\033[1\"qC\033[\"qde\033[1;4H\033[?1K", "  C e\n\n\n\n\n"},
        {"decsed 0 erases below too", "a\033[1\"qB\033[0\"qc\r\nd\033[1\"qE\033[H\033[?J", " B\n E\n\n\n\n"},
        {"decsed 1 erases above too", "a\033[1\"qB\033[0\"qc\r\nd\033[1\"qE\033[0\"qf\033[2;3H\033[?1J",
         " B\n E\n\n\n\n"},
        {"decsed 2 erases the screen", "\033[1\"qA\033[0\"qa\r\nbb\033[?2J", "A\n\n\n\n\n"},
        {"el and ed still erase protected cells", "\033[1\"qPROT\r\nPROT\033[1;1H\033[2K\033[2;1H\033[J", "\n\n\n\n\n"},
        {"sgr 0 is not a protection change", "\033[1\"q\033[1;31m\033[mP\033[0\"qx\033[?2K", "P\n\n\n\n\n"},
        {"a soft reset ends protection", "\033[1\"q\033[!pPx\033[?2K", "\n\n\n\n\n"},
        {"a protected wide character stays whole", "\033[1\"q\u4e2d\033[0\"qx\u6587\033[?2K", "\u4e2d\n\n\n\n\n"},
        {"an unknown parameter changes nothing", "\033[1\"q\033[7\"qP\033[?2K", "P\n\n\n\n\n"},
    };
    for (const EraseCase& c : cases) {
        TestTerminal t(20, 6);
        t << c.input;
        EXPECT_EQ(t.screen(), c.screen) << c.name;
    }
}

TEST(ScreenErase, ErasedCellsTakeTheBackground)
{
    TestTerminal t(10, 3);
    // The colour has to be set before the erase, which fills cells with the current background.
    // Cell (2, 9) was never written, so its colour can only come from the erase.
    t << "abc\x1b[44m\x1b[2J\x1b[1;5H\x1b[K";
    EXPECT_EQ(t.cell(0, 0).bg, vt::Color::indexed(4));
    EXPECT_EQ(t.cell(2, 9).bg, vt::Color::indexed(4));
    // An erased cell holds code point 0, not a space.
    EXPECT_EQ(t.cell(0, 0).cp, 0u);
}

TEST(ScreenErase, EdThreeClearsOnlyTheScrollback)
{
    TestTerminal t(10, 3);
    for (int i = 0; i < 10; ++i)
        t << "line" << std::to_string(i) << "\r\n";
    // Ten lines and "end" make 11 rows, so with three visible the first eight are history.
    t << "end";
    ASSERT_LT(t.term.firstRow(), t.term.topVisibleRow());
    // Taken before the erase: the first kept row must move up to this number while the visible top
    // stays on it.
    const vt::AbsRow top = t.term.topVisibleRow();
    t << "\x1b[3J";
    EXPECT_EQ(t.term.firstRow(), top);
    EXPECT_EQ(t.term.topVisibleRow(), top);
    EXPECT_EQ(t.screen(), lines({"line8", "line9", "end"}));
    EXPECT_EQ(t.term.bufferText(), "line8\nline9\nend\n");
    // numbering carries on after the history is gone
    t << "\r\nmore";
    EXPECT_EQ(t.term.topVisibleRow(), top + 1);
}

TEST(ScreenErase, ClearTerminalSequenceLeavesNothing)
{
    TestTerminal t(10, 3);
    for (int i = 0; i < 10; ++i)
        t << "x\r\n";
    // ED doesn't move the cursor, so the home sequence is what brings it to (0, 0). ED 2 blanks
    // the visible rows and ED 3 drops those above, leaving three empty ones.
    t << "\x1b[H\x1b[2J\x1b[3J";
    EXPECT_EQ(t.term.bufferText(), "\n\n\n");
    EXPECT_EQ(t.cursor(), std::make_pair(0, 0));
}

TEST(ScreenErase, FullLineEraseEndsTheSoftWrap)
{
    TestTerminal t(5, 3);
    // Five letters fill row 0 and fg continues on row 1, which sets the wrap flag on row 0.
    t << "abcdefg";
    ASSERT_TRUE(t.term.rowWrapped(t.abs(0)));
    // With its text gone, row 0 must no longer claim to continue into the row below.
    t << "\x1b[1;1H\x1b[2K";
    EXPECT_FALSE(t.term.rowWrapped(t.abs(0)));
}

} // namespace
