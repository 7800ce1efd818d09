/*
 * Resizes terminals that already hold text and compares screen, scrollback and cursor with the
 * expected layout. A row flagged as wrapped forms one line with the row after it, so a width
 * change joins such rows and cuts the line again, while rows ended by a line break stay apart. The
 * alternate screen is cropped instead. Where a test resizes twice, the second step starts from
 * what the first one left.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::test::lines;
using vt::test::TestTerminal;

namespace {

TEST(ScreenReflow, ShrinkRewrapsAndGrowRejoins)
{
    TestTerminal t(10, 4);
    t << "0123456789ABCDE\r\nnext";
    t.term.resize(5, 4);
    EXPECT_EQ(t.screen(), lines({"01234", "56789", "ABCDE", "next"}));
    EXPECT_TRUE(t.term.rowWrapped(t.abs(0)));
    EXPECT_TRUE(t.term.rowWrapped(t.abs(1)));
    // The flag means that the line goes on in the next row, so the last of the three pieces must
    // not have it.
    EXPECT_FALSE(t.term.rowWrapped(t.abs(2)));
    EXPECT_EQ(t.cursor(), std::make_pair(3, 4));
    t.term.resize(10, 4);
    EXPECT_EQ(t.screen(), lines({"0123456789", "ABCDE", "next", ""}));
    EXPECT_EQ(t.cursor(), std::make_pair(2, 4));
    t.term.resize(20, 4);
    EXPECT_EQ(t.screen(), lines({"0123456789ABCDE", "next", "", ""}));
}

TEST(ScreenReflow, HardLineBreaksStay)
{
    TestTerminal t(10, 3);
    t << "abc\r\ndef";
    t.term.resize(20, 3);
    EXPECT_EQ(t.screen(), lines({"abc", "def", ""}));
    t.term.resize(2, 3);
    EXPECT_EQ(t.term.bufferText(), "ab\nc\nde\nf\n");
}

TEST(ScreenReflow, ShrinkPushesRowsIntoScrollback)
{
    TestTerminal t(10, 2);
    t << "0123456789ABCDE";
    t.term.resize(5, 2);
    EXPECT_EQ(t.screen(), lines({"56789", "ABCDE"}));
    EXPECT_EQ(t.term.firstRow(), vt::AbsRow(0));
    EXPECT_EQ(t.term.topVisibleRow(), vt::AbsRow(1));
    EXPECT_EQ(t.term.bufferText(), "01234\n56789\nABCDE\n");
    // the cursor sat just past E: the next character goes on a new row
    t << "F";
    EXPECT_EQ(t.screen(), lines({"ABCDE", "F"}));
}

TEST(ScreenReflow, CursorStaysOnItsCharacter)
{
    struct Case {
        int columns;
        int row;
        int col;
    };
    // "hello world" with the cursor on 'w' (column 6)
    const Case cases[] = {{5, 1, 1}, {3, 2, 0}, {4, 1, 2}, {11, 0, 6}, {40, 0, 6}};
    for (const Case& c : cases) {
        TestTerminal t(20, 5);
        t << "hello world\x1b[1;7H";
        t.term.resize(c.columns, 5);
        EXPECT_EQ(t.cursor(), std::make_pair(c.row, c.col)) << c.columns;
        EXPECT_EQ(t.cell(c.row, c.col).cp, U'w') << c.columns;
    }
}

TEST(ScreenReflow, CursorAfterPromptKeepsItsPlace)
{
    TestTerminal t(20, 5);
    t << "$ ";
    t.term.resize(10, 5);
    EXPECT_EQ(t.cursor(), std::make_pair(0, 2));
    t << "ls";
    EXPECT_EQ(t.screen(), lines({"$ ls", "", "", "", ""}));
}

TEST(ScreenReflow, PendingWrapSurvives)
{
    TestTerminal t(10, 3);
    t << "0123456789";
    t.term.resize(12, 3);
    // Ten characters left the wrap pending at column 9. At width 12 there is room again, so the X
    // belongs in column 10, neither over the 9 nor on a new row.
    t << "X";
    EXPECT_EQ(t.screen(), lines({"0123456789X", "", ""}));
}

TEST(ScreenReflow, WideCharactersAreNeverSplit)
{
    TestTerminal t(10, 4);
    t << "ab\u4e2d\u6587";
    t.term.resize(3, 4);
    // One free column cannot take a pair, so rows 0 and 1 end in a filler blank, which must vanish
    // when the line is joined again.
    EXPECT_EQ(t.term.bufferText(), "ab\n\u4e2d\n\u6587\n\n");
    for (int r = 0; r < 3; ++r) {
        const auto cells = t.term.rowCells(t.term.firstRow() + r);
        ASSERT_EQ(cells.size(), 3u);
        for (int c = 0; c < 3; ++c) {
            if (cells[size_t(c)].wide()) {
                EXPECT_TRUE(c + 1 < 3 && cells[size_t(c + 1)].spacer()) << r << c;
            }
        }
    }
    t.term.resize(10, 4);
    EXPECT_EQ(t.screen(), lines({"ab\u4e2d\u6587", "", "", ""}));
}

TEST(ScreenReflow, AttributesMarksAndLinksTravel)
{
    TestTerminal t(6, 3);
    t << "\x1b]8;;https://l\a\x1b[1;31mabcde\u0301f\x1b[0m\x1b]8;;\a";
    t.term.resize(3, 3);
    // 'e' moved to row 1, column 1
    const vt::AbsRow r1 = t.term.firstRow() + 1;
    // A cell's extra index refers to a table owned by its row, so moving a cell to another row has
    // to carry the mark and the link across too.
    EXPECT_EQ(t.term.combiningAt(r1, 1), U"\u0301");
    EXPECT_EQ(t.term.hyperlinkAt(r1, 2)->uri, "https://l");
    EXPECT_EQ(t.term.rowCells(r1)[2].fg, vt::Color::indexed(1));
    EXPECT_TRUE(t.term.rowCells(r1)[2].attrs & vt::Attr::Bold);

    TestTerminal wide(6, 3);
    wide << "ab\x1b]8;;https://w\a\u4e2d\u0301\x1b]8;;\a";
    wide.term.resize(3, 3);
    const vt::AbsRow row = wide.term.firstRow() + 1;
    EXPECT_EQ(wide.term.hyperlinkAt(row, 0)->uri, "https://w");
    EXPECT_EQ(wide.term.hyperlinkAt(row, 1)->uri, "https://w") << "both halves stay linked";
    EXPECT_EQ(wide.term.combiningAt(row, 0), U"\u0301");
    EXPECT_EQ(wide.term.combiningAt(row, 1), U"");
}

// Blank cells written with a colour (spaces, or an erase with a background) are part of the line:
// they travel and wrap like text and keep their colour.
TEST(ScreenReflow, ColouredTrailingBlanksKeepTheirBackground)
{
    TestTerminal t(10, 4);
    t << "ab\x1b[41m   \x1b[m\r\ncd\x1b[42m\x1b[K\x1b[m\r\nx";
    auto backgrounds = [&t](vt::AbsRow row) {
        std::string out;
        for (const vt::Cell& c : t.term.rowCells(row))
            out += c.bg == vt::Color::indexed(1) ? 'r' : c.bg == vt::Color::indexed(2) ? 'g' : '.';
        return out;
    };
    // The red line is 5 cells, cut 4 + 1, and the green one 10, cut 4 + 4 + 2. With the x that
    // makes six rows, so all of them fit on the screen.
    t.term.resize(4, 6);
    const vt::AbsRow top = t.term.firstRow();
    const char* narrow[] = {"..rr", "r...", "..gg", "gggg", "gg..", "...."};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(backgrounds(top + r), narrow[r]) << "row " << r;
    t.term.resize(10, 4);
    const vt::AbsRow back = t.term.firstRow();
    EXPECT_EQ(backgrounds(back), "..rrr.....");
    EXPECT_EQ(backgrounds(back + 1), "..gggggggg");
    EXPECT_EQ(t.screen(), lines({"ab", "cd", "x", ""}));
}

TEST(ScreenReflow, PromptMarksStayOnTheirLine)
{
    TestTerminal t(10, 4);
    t << "out\r\n\x1b]133;A\a$ 0123456789xy";
    t.term.resize(5, 4);
    // The prompt line is cut into three rows, of which only the first may carry the mark, or the
    // search from the end would stop at a later piece.
    const auto mark = t.term.previousPromptMark(t.term.endRow());
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(t.term.text(*mark, *mark + 1, vt::TextJoin::PerRow), "$ 012");
    EXPECT_FALSE(t.term.previousPromptMark(*mark).has_value());
}

TEST(ScreenReflow, AlternateScreenIsCroppedNotReflowed)
{
    TestTerminal t(10, 3);
    t << "0123456789ABC\x1b[?1049h\x1b[H"
         "abcdefghij\r\nxyz";
    t.term.resize(5, 3);
    EXPECT_EQ(t.screen(), lines({"abcde", "xyz", ""}));
    EXPECT_FALSE(t.term.rowWrapped(t.abs(0)));
    t.term.resize(8, 3);
    EXPECT_EQ(t.screen(), lines({"abcde", "xyz", ""})) << "what was cut stays cut";
    t << "\x1b[?1049l";
    // the main screen was rewrapped underneath
    EXPECT_EQ(t.screen(), lines({"01234567", "89ABC", ""}));
    // The main line has 13 characters, 8 + 5 at this width, and its cursor follows the end of the
    // text to row 1, column 5.
    EXPECT_EQ(t.cursor(), std::make_pair(1, 5));
}

TEST(ScreenReflow, AlternateScreenRowsFollowTheMainScreen)
{
    TestTerminal t(10, 3);
    for (int i = 0; i < 6; ++i)
        t << "line" << std::to_string(i) << "\r\n";
    t << "\x1b[?1049h";
    // Each five-character line now takes two rows of the main screen, which shifts the number of
    // its top row; the alternate screen has to take over the new number.
    t.term.resize(4, 3);
    EXPECT_EQ(t.term.firstRow(), t.term.topVisibleRow());
    t << "\x1b[?1049l";
    const vt::AbsRow top = t.term.topVisibleRow();
    t << "\x1b[?1049h";
    EXPECT_EQ(t.term.topVisibleRow(), top);
}

TEST(ScreenReflow, CursorBelowTextCutsTheBottomWhenRowsShrink)
{
    TestTerminal t(10, 6);
    t << "a\r\nb\r\nc\r\nd";
    t.term.resize(10, 2);
    EXPECT_EQ(t.screen(), lines({"c", "d"}));
    EXPECT_EQ(t.cursor(), std::make_pair(1, 1));
    t.term.resize(10, 6);
    EXPECT_EQ(t.screen(), lines({"a", "b", "c", "d", "", ""})) << "growing brings rows back from scrollback";
    EXPECT_EQ(t.cursor(), std::make_pair(3, 1));
}

TEST(ScreenReflow, ScrollbackLimitHoldsAfterReflow)
{
    TestTerminal t(20, 3, 4);
    for (int i = 0; i < 20; ++i)
        t << "0123456789abcdefghi" << std::to_string(i % 10) << "\r\n";
    // Twenty-character lines need four rows each at width 5, far more than the limit of 4 plus the
    // screen's 3, so the oldest rows must be evicted again.
    t.term.resize(5, 3);
    EXPECT_EQ(t.term.topVisibleRow() - t.term.firstRow(), 4);
    EXPECT_GE(t.term.firstRow(), vt::AbsRow(0));
    EXPECT_EQ(t.cursor().first, 2);
}

} // namespace
