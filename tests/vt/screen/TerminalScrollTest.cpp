/*
 * Feeds escape sequences to a small terminal and checks what scrolling does to the visible rows,
 * the scrollback, prompt marks, selections and absolute row numbers. The two tables start from the
 * same four rows a, b, c, d and append one input per case; the other tests write their own text.
 * Each case gets a fresh terminal, because margins, colours and history would otherwise carry
 * over. Positions inside escape sequences count from 1, while the row and column arguments of the
 * test helpers count from 0.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::test::lines;
using vt::test::TestTerminal;

namespace {

struct ScrollCase {
    const char* name;
    const char* input; // after "a b c d" on the rows of a 10x4 screen
    // Rows are joined by newlines with none after the last, so "b\nc\nd\n" is four rows, the
    // fourth one empty.
    const char* screen;
    // True when row "a" must have moved into history. A row that a region scroll pushes out is
    // dropped instead, even when the region starts at the top row.
    bool feedsScrollback;
};

// Example: margins 2 to 3 with the cursor on row 3, then a line feed, drop b, move c up and blank
// row 3, which gives "a\nc\n\nd". The ind case writes ESC as \033 because a D right after \x1b
// would be read as one more hex digit.
const ScrollCase kScroll[] = {
    {"line feed at the bottom of a full screen", "\x1b[4;1H\n", "b\nc\nd\n", true},
    {"line feed at a region's bottom margin", "\x1b[2;3r\x1b[3;1H\n", "a\nc\n\nd", false},
    {"a region from the top is not the full screen", "\x1b[1;3r\x1b[3;1H\n", "b\nc\n\nd", false},
    {"line feed below the region at the last row stays", "\x1b[1;2r\x1b[4;1H\nX", "a\nb\nc\nX", false},
    {"ind at the bottom margin", "\x1b[2;3r\x1b[3;1H\033D", "a\nc\n\nd", false},
    {"ri at the top margin", "\x1b[2;3r\x1b[2;1H\x1bM", "a\n\nb\nd", false},
    {"ri at the top of the screen", "\x1b[1;1H\x1bM", "\na\nb\nc", false},
    {"su scrolls the region", "\x1b[2;3r\x1b[S", "a\nc\n\nd", false},
    {"sd scrolls the region", "\x1b[2;3r\x1b[T", "a\n\nb\nd", false},
    {"su on the full screen", "\x1b[2S", "c\nd\n\n", true},
    {"sd on the full screen", "\x1b[2T", "\n\na\nb", false},
    {"su by more than the region", "\x1b[2;3r\x1b[9S", "a\n\n\nd", false},
    {"il inside the region", "\x1b[2;3r\x1b[2;1H\x1b[L", "a\n\nb\nd", false},
    {"dl inside the region", "\x1b[2;3r\x1b[2;1H\x1b[M", "a\nc\n\nd", false},
    {"il outside the region does nothing", "\x1b[2;3r\x1b[4;1H\x1b[L", "a\nb\nc\nd", false},
    {"dl outside the region does nothing", "\x1b[2;3r\x1b[1;1H\x1b[M", "a\nb\nc\nd", false},
    {"decstbm homes the cursor", "\x1b[2;3rX", "X\nb\nc\nd", false},
    {"an inverted region is refused", "\x1b[3;2r\x1b[4;1H\n", "b\nc\nd\n", true},
    {"decstbm without parameters resets", "\x1b[2;3r\x1b[r\x1b[4;1H\n", "b\nc\nd\n", true},
};

TEST(ScreenScroll, RegionsScrollAndOnlyFullScreenFeedsScrollback)
{
    for (const ScrollCase& c : kScroll) {
        TestTerminal t(10, 4);
        // No line break follows d, so the setup fills the four rows exactly and scrolls nothing by
        // itself.
        t << "a\r\nb\r\nc\r\nd" << c.input;
        EXPECT_EQ(t.screen(), c.screen) << c.name;
        // History holds something exactly when the oldest kept row lies above the first visible
        // one.
        const bool fed = t.term.firstRow() < t.term.topVisibleRow();
        EXPECT_EQ(fed, c.feedsScrollback) << c.name;
        if (c.feedsScrollback) {
            // The end row is exclusive, so this range reads one row, the oldest in history.
            EXPECT_EQ(t.term.text(t.term.firstRow(), t.term.firstRow() + 1, vt::TextJoin::PerRow), "a") << c.name;
        }
    }
}

// Region scrolls move no rows, only the screen's order of them: whatever comes next (a full-screen
// scroll into scrollback, a resize, the other screen) must see the rows in the order shown.
struct OrderCase {
    const char* name;
    const char* input; // after "a b c d" on the rows of a 10x4 screen
    int columns;       // then a resize to columns x rows, when not 0
    int rows;
    const char* screen;
    // History and screen together, with a newline after each row, the last included. It therefore
    // ends in one newline more than the screen text does.
    const char* buffer;
};

// In the first case the region scroll leaves a, c, blank, d, and two full-screen line feeds then
// push a and c into history in that order. In the wrapped case 12 characters fill a 10-column row
// plus two cells; at 6 columns they must rejoin and split into 012345 and 6789AB.
const OrderCase kOrder[] = {
    {"region scroll, then full-screen line feeds keep rows in order", "\x1b[2;3r\x1b[3;1H\n\x1b[r\x1b[4;1H\n\n", 0, 0,
     "\nd\n\n", "a\nc\n\nd\n\n\n"},
    {"rows leaving a region at the top are dropped, later ones kept", "\x1b[1;3r\x1b[3;1H\n\n\x1b[r\x1b[4;1H\nX", 0, 0,
     "\n\nd\nX", "c\n\n\nd\nX\n"},
    {"dl at the top of the full screen drops, a line feed then keeps", "\x1b[1;1H\x1b[M\x1b[4;1H\n", 0, 0, "c\nd\n\n",
     "b\nc\nd\n\n\n"},
    {"ri in a region, then a wider screen", "\x1b[2;3r\x1b[2;1H\x1bM", 12, 4, "a\n\nb\nd", "a\n\nb\nd\n"},
    {"il, then a narrower screen", "\x1b[2;1H\x1b[2L", 5, 4, "a\n\n\nb", "a\n\n\nb\n"},
    {"a wrapped line scrolled in a region rewraps whole", "\x1b[1;3r\x1b[3;1H\n0123456789AB", 6, 4,
     "c\n012345\n6789AB\nd", "c\n012345\n6789AB\nd\n"},
    {"the alternate screen scrolls its region, then the whole screen",
     "\x1b[?1049h\x1b[H1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[3;1H\n\x1b[r\x1b[4;1H\n5", 0, 0, "3\n\n4\n5", "3\n\n4\n5\n"},
    {"the main screen is untouched by the alternate screen's scrolls",
     "\x1b[?1049h\x1b[H1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[3;1H\n\x1b[r\x1b[4;1H\n5\x1b[?1049l", 0, 0, "a\nb\nc\nd",
     "a\nb\nc\nd\n"},
    {"the alternate screen is cut in order", "\x1b[?1049h\x1b[H1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[3;1H\n", 8, 3, "1\n3\n",
     "1\n3\n\n"},
};

TEST(ScreenScroll, RowsStayInOrderAfterRegionScrolls)
{
    for (const OrderCase& c : kOrder) {
        TestTerminal t(10, 4);
        t << "a\r\nb\r\nc\r\nd" << c.input;
        if (c.columns > 0)
            t.term.resize(c.columns, c.rows);
        EXPECT_EQ(t.screen(), c.screen) << c.name;
        // The buffer text also shows a wrong order inside history, or a dropped row that was kept,
        // which the visible screen alone would miss.
        EXPECT_EQ(t.term.bufferText(), c.buffer) << c.name;
    }
}

// A prompt mark travels with its row through a region scroll; a selection outside the region stays.
TEST(ScreenScroll, MarksAndSelectionsFollowRowsThroughRegionScrolls)
{
    TestTerminal t(10, 4);
    // The cursor goes back to row 3 before the mark is sent, so the mark belongs to the row
    // holding c.
    t << "a\r\nb\r\nc\r\nd\x1b[3;1H\x1b]133;A\a";
    t.term.setSelection({t.abs(3), vt::Column(0)}, {t.abs(3), vt::Column(0)});
    t << "\x1b[1;3r\x1b[3;1H\n";
    ASSERT_EQ(t.screen(), lines({"b", "c", "", "d"}));
    // The region scroll dropped a and moved c from row 2 to row 1; the mark went along and the new
    // blank row has none.
    EXPECT_TRUE(t.term.rowPromptMark(t.abs(1)));
    EXPECT_FALSE(t.term.rowPromptMark(t.abs(2)));
    EXPECT_EQ(t.term.previousPromptMark(t.term.endRow()), t.abs(1));
    EXPECT_EQ(t.term.selectedText(), "d");
    t << "\x1b[r\x1b[4;1H\n";
    // Dropping a used up no row number, so b is now absolute row 0. The full-screen scroll then
    // moves b into history without renumbering, which is why c keeps its mark at 1 and the
    // selection still finds d at 3.
    EXPECT_EQ(t.term.firstRow(), vt::AbsRow(0));
    EXPECT_EQ(t.term.text(vt::AbsRow(0), vt::AbsRow(1), vt::TextJoin::PerRow), "b");
    EXPECT_TRUE(t.term.rowPromptMark(vt::AbsRow(1)));
    EXPECT_EQ(t.term.previousPromptMark(t.term.endRow()), vt::AbsRow(1));
    EXPECT_EQ(t.term.selectedText(), "d");
}

TEST(ScreenScroll, ScrolledInRowsTakeTheBackground)
{
    TestTerminal t(10, 3);
    t << "\x1b[42m\x1b[3;1H\n";
    // Nothing was printed in this cell. Its colour comes from the background in force when the
    // line feed brought the blank row in.
    EXPECT_EQ(t.cell(2, 5).bg, vt::Color::indexed(2));
}

// SL and SR move the columns of the scroll region's rows; the cursor stays where it is.
TEST(ScreenScroll, ShiftLeftAndRightMoveTheRegionsColumns)
{
    struct Case {
        const char* input; // after four rows of text on a 10x4 screen
        const char* screen;
        // Row and column from 0, so a move to 2;4 is expected back as {1, 3}.
        std::pair<int, int> cursor;
    };
    // A left shift by 2 turns "ghijkl" into "ijkl" on the region's rows. A count of 0 acts as 1, a
    // count past the width blanks the rows, and a right shift by 7 on 10 columns keeps three
    // characters. With the cursor outside the region nothing moves.
    const Case cases[] = {
        {"\x1b[2;3r\x1b[2;4H\x1b[2 @", "abcdef\nijkl\nopqr\nstuvwx", {1, 3}},
        {"\x1b[2;3r\x1b[3;1H\x1b[3 A", "abcdef\n   ghijkl\n   mnopqr\nstuvwx", {2, 0}},
        {"\x1b[H\x1b[ @", "bcdef\nhijkl\nnopqr\ntuvwx", {0, 0}},
        {"\x1b[H\x1b[0 A", " abcdef\n ghijkl\n mnopqr\n stuvwx", {0, 0}},
        {"\x1b[2;3r\x1b[4;1H\x1b[2 @", "abcdef\nghijkl\nmnopqr\nstuvwx", {3, 0}},
        {"\x1b[H\x1b[20 @", "\n\n\n", {0, 0}},
        {"\x1b[H\x1b[7 A", "       abc\n       ghi\n       mno\n       stu", {0, 0}},
    };
    for (const Case& c : cases) {
        TestTerminal t(10, 4);
        t << "abcdef\r\nghijkl\r\nmnopqr\r\nstuvwx" << c.input;
        EXPECT_EQ(t.screen(), c.screen) << c.input;
        EXPECT_EQ(t.cursor(), c.cursor) << c.input;
    }
}

TEST(ScreenScroll, ShiftedInColumnsTakeTheBackgroundAndWideCharactersStayWhole)
{
    TestTerminal t(10, 2);
    // The wide character covers columns 0 and 1, so a left shift by one cuts it in half.
    t << "\u4e2dab\r\n\u4e2dcd\x1b[41m\x1b[H\x1b[ @";
    EXPECT_EQ(t.screen(), lines({" ab", " cd"}));
    // The half left over must become an ordinary blank; a spacer with no wide character before it
    // would break the pairing.
    EXPECT_FALSE(t.cell(0, 0).spacer());
    // Column 9 is the one freed by the left shift, and column 0 is the one freed by the right
    // shift below.
    EXPECT_EQ(t.cell(1, 9).bg, vt::Color::indexed(1));
    t << "\x1b[ A";
    EXPECT_EQ(t.screen(), lines({"  ab", "  cd"}));
    EXPECT_EQ(t.cell(0, 0).bg, vt::Color::indexed(1));
}

TEST(ScreenScroll, AbsoluteRowsSurviveEviction)
{
    TestTerminal t(10, 5, 100);
    for (int i = 0; i < 1000; ++i)
        t << "L" << std::to_string(i) << "\r\n";
    // 1001 rows were produced (the last one is where the cursor waits); 105 are kept.
    EXPECT_EQ(t.term.endRow(), vt::AbsRow(1001));
    // 1001 rows less the 5 on screen gives 996, and 100 rows of scrollback before that start at
    // 896.
    EXPECT_EQ(t.term.topVisibleRow(), vt::AbsRow(996));
    EXPECT_EQ(t.term.firstRow(), vt::AbsRow(896));
    for (int64_t r = 896; r < 1000; ++r) {
        ASSERT_EQ(t.term.text(vt::AbsRow(r), vt::AbsRow(r + 1), vt::TextJoin::PerRow), "L" + std::to_string(r));
    }
    // A row outside the kept range gives no cells instead of failing. 895 is the last evicted row,
    // and 1001 is the end row, which is exclusive.
    EXPECT_TRUE(t.term.rowCells(vt::AbsRow(895)).empty());
    EXPECT_EQ(t.term.rowCells(vt::AbsRow(896)).size(), 10u);
    EXPECT_TRUE(t.term.rowCells(vt::AbsRow(1001)).empty());
    EXPECT_EQ(t.term.cursor().row, vt::AbsRow(1000));
}

TEST(ScreenScroll, PromptMarksAreFoundAfterEviction)
{
    TestTerminal t(10, 5, 100);
    for (int i = 0; i < 1000; ++i) {
        // The mark is sent before the text of line i, so marks sit on absolute rows 0, 10, 20 and
        // so on up to 990.
        if (i % 10 == 0)
            t << "\x1b]133;A\a";
        t << "L" << std::to_string(i) << "\r\n";
    }
    ASSERT_EQ(t.term.firstRow(), vt::AbsRow(896));
    EXPECT_EQ(t.term.previousPromptMark(t.term.endRow()), vt::AbsRow(990));
    // The search leaves out the row it is given: from 990 the previous mark is 980, and there is
    // no next one.
    EXPECT_EQ(t.term.previousPromptMark(vt::AbsRow(990)), vt::AbsRow(980));
    EXPECT_EQ(t.term.nextPromptMark(vt::AbsRow(896)), vt::AbsRow(900));
    // Starting from an evicted row is allowed and finds the first mark still kept.
    EXPECT_EQ(t.term.nextPromptMark(vt::AbsRow(0)), vt::AbsRow(900));
    // the mark at 890 was evicted with its row
    EXPECT_EQ(t.term.previousPromptMark(vt::AbsRow(900)), std::nullopt);
    EXPECT_EQ(t.term.nextPromptMark(vt::AbsRow(990)), std::nullopt);
    EXPECT_TRUE(t.term.rowPromptMark(vt::AbsRow(950)));
    EXPECT_FALSE(t.term.rowPromptMark(vt::AbsRow(951)));
}

TEST(ScreenScroll, ShrinkingTheLimitEvictsOldest)
{
    TestTerminal t(10, 3, 100);
    for (int i = 0; i < 50; ++i)
        t << "L" << std::to_string(i) << "\r\n";
    const vt::AbsRow top = t.term.topVisibleRow();
    t.term.setScrollbackLimit(5);
    // 51 rows on a 3-row screen put the top at 48, so a limit of 5 leaves 43 as the oldest. The
    // visible rows keep their numbers.
    EXPECT_EQ(t.term.firstRow(), top - 5);
    EXPECT_EQ(t.term.topVisibleRow(), top);
    EXPECT_EQ(t.term.text(t.term.firstRow(), t.term.firstRow() + 1, vt::TextJoin::PerRow), "L43");
    for (int i = 50; i < 60; ++i)
        t << "L" << std::to_string(i) << "\r\n";
    // The new limit also holds for later output: ten more lines move the top to 58 and the oldest
    // row to 53.
    EXPECT_EQ(t.term.topVisibleRow() - t.term.firstRow(), 5);
    EXPECT_EQ(t.term.text(t.term.firstRow(), t.term.firstRow() + 1, vt::TextJoin::PerRow), "L53");
}

TEST(ScreenScroll, NoScrollbackStillNumbersRows)
{
    TestTerminal t(10, 3, 0);
    for (int i = 0; i < 10; ++i)
        t << "L" << std::to_string(i) << "\r\n";
    EXPECT_EQ(t.term.firstRow(), t.term.topVisibleRow());
    // Row numbers count the rows produced, not the rows kept: 11 rows less 3 on screen is 8.
    EXPECT_EQ(t.term.topVisibleRow(), vt::AbsRow(8));
    EXPECT_EQ(t.screen(), lines({"L8", "L9", ""}));
}

} // namespace
