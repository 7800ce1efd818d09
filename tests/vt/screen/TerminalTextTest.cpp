/*
 * Checks how text is read back from the terminal, through a selection or through a range of
 * absolute rows. Both ways must join rows that a long line wrapped over, trim trailing blanks and
 * cope with rows already evicted. Selections name their first and last cell, both included, while
 * row ranges leave out their end row. Further tests settle when output clears a selection and when
 * it must survive.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::AbsRow;
using vt::CellPos;
using vt::Column;
using vt::test::TestTerminal;

namespace {

// On a fresh terminal with nothing scrolled away, absolute rows equal screen rows, so tests may
// use plain numbers here.
CellPos at(int64_t row, int col)
{
    return {AbsRow(row), Column(col)};
}

TEST(ScreenSelection, JoinsSoftWrappedRows)
{
    TestTerminal t(5, 4);
    t << "helloworld\r\nnext";
    struct Case {
        CellPos a;
        CellPos b;
        const char* text;
    };
    // The two ends may come in either order. From column 3 of row 0 to column 1 of row 1 gives
    // "lo" and "wo" with no newline, because the first row wrapped into the second. A selected
    // empty row still adds its newline.
    const Case cases[] = {
        {at(0, 0), at(2, 3), "helloworld\nnext"},
        {at(2, 3), at(0, 0), "helloworld\nnext"},
        {at(0, 3), at(1, 1), "lowo"},
        {at(1, 0), at(1, 4), "world"},
        {at(2, 1), at(2, 1), "e"},
        {at(2, 0), at(3, 4), "next\n"},
    };
    for (const Case& c : cases) {
        t.term.setSelection(c.a, c.b);
        ASSERT_TRUE(t.term.hasSelection());
        EXPECT_EQ(t.term.selectedText(), c.text);
    }
}

// As in xterm, a selection goes away when the text under it changes, and only then.
TEST(ScreenSelection, ClearedWhenTheTextUnderItChanges)
{
    struct Case {
        const char* input;
        bool kept;
    };
    // The selection covers columns 6 to 10 of the first row. Printing at column 8 of the sequence
    // hits index 7 and clears it, while erasing from 14 starts past its end. Full-screen line
    // feeds only move the row into history under the same number, so it stays; a region scroll
    // over the row takes its text away.
    const Case cases[] = {
        {"\x1b[2;1HX", true},
        {"\x1b[1;1HX", true},
        {"\x1b[1;8HX", false},
        {"\x1b[1;7H\x1b[K", false},
        {"\x1b[1;14H\x1b[K", true},
        {"\x1b[2;1H\x1b[1J", false},
        {"\x1b[2;1H\x1b[J", true},
        {"\x1b[6;1H\n\n", true},
        {"\x1b[1;3r\x1b[3;1H\n", false},
        {"\x1b[3;5r\x1b[5;1H\n", true},
        {"\x1b[2;1H\x1b[L", true},
        {"\x1b[1;1H\x1b[L", false},
        {"\x1b[1;1H\x1b[2 @", false},
        {"\x1b[1;1H\x1b[P", false},
        {"\x1b#8", false},
        {"\x1b]0;title\a\x1b[31m", true},
    };
    for (const Case& c : cases) {
        TestTerminal t(20, 6);
        t << "hello world\r\nsecond line";
        t.term.setSelection({t.abs(0), Column(6)}, {t.abs(0), Column(10)});
        t << c.input;
        EXPECT_EQ(t.term.hasSelection(), c.kept) << c.input;
        if (c.kept) {
            EXPECT_EQ(t.term.selectedText(), "world") << c.input;
        }
    }
}

TEST(ScreenSelection, ClearedWhenTheAlternateScreenScrollsUnderIt)
{
    TestTerminal t(20, 3);
    t << "\x1b[?1049hone\r\ntwo\r\nthree";
    t.term.setSelection({t.abs(0), Column(0)}, {t.abs(0), Column(2)});
    // The three rows are full and the cursor is on the last, so this line feed scrolls "one" off.
    t << "\n";
    EXPECT_FALSE(t.term.hasSelection()) << "the alternate screen keeps its row numbers, so its text moved";
}

TEST(ScreenSelection, SelectAllGivesOneLinePerRowOfTheBuffer)
{
    TestTerminal t(10, 3);
    t << "one\r\ntwo\r\nthree\r\nfour";
    t.term.selectAll();
    // "one" has already left the 3-row screen, so this shows that history is part of the
    // selection.
    EXPECT_EQ(t.term.selectedText(), "one\ntwo\nthree\nfour");
    t << "\x1b[?1049h"
         "alt";
    EXPECT_FALSE(t.term.hasSelection()) << "switching buffers drops the selection";
    t.term.selectAll();
    // The cursor keeps its place when the buffers switch. It stood after "four" on the last row,
    // so "alt" starts at column 4 there.
    EXPECT_EQ(t.term.selectedText(), "\n\n    alt");
}

TEST(ScreenSelection, TrailingBlanksAreTrimmedButInnerSpacesKept)
{
    TestTerminal t(10, 2);
    // The text ends at column 6, and moving 5 right from column 7 stops at the last column, 9,
    // where z lands.
    t << "a  b   \x1b[5Cz";
    t.term.setSelection(at(0, 0), at(0, 9));
    EXPECT_EQ(t.term.selectedText(), "a  b     z");
    t.term.setSelection(at(0, 0), at(0, 8));
    // Without z in the range, the blanks after b become trailing ones and are cut, typed spaces
    // and untouched cells alike.
    EXPECT_EQ(t.term.selectedText(), "a  b");
}

TEST(ScreenSelection, WideCharactersAreTakenWhole)
{
    TestTerminal t(10, 2);
    t << "a\u4e2db";
    // Column 2 is the second half of the wide character, so the selection has to reach back and
    // take the whole of it.
    t.term.setSelection(at(0, 2), at(0, 3));
    EXPECT_EQ(t.term.selectedText(), "\u4e2db");
    EXPECT_TRUE(t.term.isSelected(AbsRow(0), 2));
    EXPECT_FALSE(t.term.isSelected(AbsRow(0), 0));
}

TEST(ScreenSelection, IsSelectedFollowsReadingOrder)
{
    TestTerminal t(10, 3);
    t.term.setSelection(at(2, 1), at(0, 8));
    // Between the first and last row whole rows are selected, so column 9 of row 0 counts although
    // both end columns, 8 and 1, are smaller.
    EXPECT_TRUE(t.term.isSelected(AbsRow(0), 9));
    EXPECT_TRUE(t.term.isSelected(AbsRow(1), 0));
    EXPECT_TRUE(t.term.isSelected(AbsRow(2), 1));
    EXPECT_FALSE(t.term.isSelected(AbsRow(0), 7));
    EXPECT_FALSE(t.term.isSelected(AbsRow(2), 2));
}

TEST(ScreenSelection, EvictedRowsAreClipped)
{
    // Two rows on screen and two in history, so four rows are kept at most.
    TestTerminal t(10, 2, 2);
    t << "r0\r\nr1\r\nr2\r\nr3";
    t.term.setSelection(at(1, 0), at(3, 9));
    EXPECT_EQ(t.term.selectedText(), "r1\nr2\nr3");
    t << "\r\nr4\r\nr5";
    EXPECT_EQ(t.term.firstRow(), AbsRow(2));
    // Six rows have been written and row 1 is gone, so the text starts at row 2, the oldest one
    // left.
    EXPECT_EQ(t.term.selectedText(), "r2\nr3");
    t << "\r\nr6\r\nr7";
    EXPECT_EQ(t.term.firstRow(), AbsRow(4));
    // With all its rows evicted the selection gives no value at all, not an empty string.
    EXPECT_EQ(t.term.selectedText(), std::nullopt);
}

TEST(ScreenSelection, ClearAndNone)
{
    TestTerminal t(10, 2);
    EXPECT_FALSE(t.term.hasSelection());
    EXPECT_EQ(t.term.selectedText(), std::nullopt);
    t << "abc";
    t.term.setSelection(at(0, 0), at(0, 2));
    t.term.clearSelection();
    EXPECT_FALSE(t.term.hasSelection());
    EXPECT_EQ(t.term.selectedText(), std::nullopt);
    EXPECT_FALSE(t.term.isSelected(AbsRow(0), 0));
}

TEST(ScreenText, JoinModesAndBufferText)
{
    TestTerminal t(5, 3);
    t << "abcdefg\r\n\x1b[3Cx\u0301";
    EXPECT_EQ(t.term.text(t.abs(0), t.term.endRow(), vt::TextJoin::PerRow), "abcde\nfg\n   x\u0301");
    EXPECT_EQ(t.term.text(t.abs(0), t.term.endRow(), vt::TextJoin::JoinWrapped), "abcdefg\n   x\u0301");
    EXPECT_EQ(t.term.bufferText(), "abcde\nfg\n   x\u0301\n");
    // A range wider than the buffer is clipped to it, and one whose end lies before its start
    // gives an empty string.
    EXPECT_EQ(t.term.text(AbsRow(-100), AbsRow(100), vt::TextJoin::PerRow),
              t.term.text(t.abs(0), t.term.endRow(), vt::TextJoin::PerRow));
    EXPECT_EQ(t.term.text(AbsRow(2), AbsRow(1), vt::TextJoin::PerRow), "");
}

// A row continues on the next only once text ran past its edge: a row filled to the last column waits
// there, and a line break then ends the line as any other.
TEST(ScreenText, JoiningTakesOnlyRowsTheTextRanPast)
{
    struct Case {
        const char* name;
        const char* bytes;
        const char* joined;
    };
    // With four letters on five columns a wide character does not fit and moves to the next row.
    // The column it leaves empty must not show up as a space in the joined text.
    const Case cases[] = {
        {"exactly the width, then a line break", "abcde\r\nf", "abcde\nf"},
        {"one past the width", "abcdef\r\ng", "abcdef\ng"},
        {"two rows filled exactly", "abcdefghij\r\nk", "abcdefghij\nk"},
        {"exactly the width twice", "abcde\r\nfghij\r\nk", "abcde\nfghij\nk"},
        {"a wide character past the last column", "abcd\u4e2d\u4e2d\r\nx", "abcd\u4e2d\u4e2d\nx"},
        {"a wide character filling the row", "abc\u4e2d\r\nx", "abc\u4e2d\nx"},
        {"an empty line after a long one", "abcdefg\r\n\r\nh", "abcdefg\n\nh"},
    };
    for (const Case& c : cases) {
        TestTerminal t(5, 6);
        t << c.bytes;
        // Ends just past the cursor's row, which keeps the untouched rows below out of the
        // comparison.
        EXPECT_EQ(t.term.text(t.abs(0), t.abs(t.cursor().first + 1), vt::TextJoin::JoinWrapped), c.joined) << c.name;
    }
}

TEST(ScreenText, SpacesTypedBeforeAWrapAreKeptWhenJoining)
{
    TestTerminal t(5, 3);
    t << "abcd ef";
    // Row 0 ends in the typed space; trimming it as a trailing blank would join the words into
    // "abcdef".
    EXPECT_EQ(t.term.text(t.abs(0), t.abs(2), vt::TextJoin::JoinWrapped), "abcd ef");
}

} // namespace
