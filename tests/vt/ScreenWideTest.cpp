/*
 * Feeds UTF-8 text and escape sequences to small terminals and checks where characters of width
 * two, one and zero end up. A wide character is a pair of cells, a lead holding the code point and
 * a spacer on its right, and the tests push that pair against row ends and overwrites. Combining
 * marks take no cell and are read back through the cell they joined. Cursor positions are
 * zero-based (row, column) pairs, while columns in escape sequences count from one.
 */
#include "ScreenTestTerminal.h"
#include "vt/CharWidth.h"

#include <gtest/gtest.h>

using vt::test::lines;
using vt::test::TestTerminal;

namespace {

TEST(ScreenWide, WideCharactersTakeTwoCells)
{
    struct Case {
        const char* text;
        char32_t first;
    };
    const Case cases[] = {{"\u4e2d", U'\u4e2d'}, {"\U0001F600", U'\U0001F600'}, {"\uac00", U'\uac00'}};
    for (const Case& c : cases) {
        TestTerminal t(10, 2);
        t << c.text << "x";
        EXPECT_EQ(t.cell(0, 0).cp, c.first);
        EXPECT_TRUE(t.cell(0, 0).wide());
        EXPECT_TRUE(t.cell(0, 1).spacer());
        EXPECT_EQ(t.cell(0, 1).cp, 0u);
        EXPECT_EQ(t.cell(0, 2).cp, U'x');
        EXPECT_EQ(t.cursor(), std::make_pair(0, 3));
        EXPECT_EQ(t.screen(), lines({std::string(c.text) + "x", ""}));
    }
}

TEST(ScreenWide, WideCharacterAtLastColumnWrapsWhole)
{
    TestTerminal t(5, 3);
    t << "abcd\u4e2d";
    // Only column 4 is free after abcd and half a character cannot go there, so both cells move to
    // row 1 and column 4 stays blank.
    EXPECT_EQ(t.screen(), lines({"abcd", "\u4e2d", ""}));
    EXPECT_TRUE(t.term.rowWrapped(t.abs(0)));
    EXPECT_EQ(t.cursor(), std::make_pair(1, 2));
    EXPECT_EQ(t.term.text(t.abs(0), t.abs(2), vt::TextJoin::JoinWrapped), "abcd\u4e2d");
}

TEST(ScreenWide, WideCharacterFillingTheRowWaitsToWrap)
{
    TestTerminal t(4, 2);
    t << "ab\u4e2d";
    // The row is full, yet the cursor still reports the last column: the wrap waits for the next
    // printed character.
    EXPECT_EQ(t.cursor(), std::make_pair(0, 3));
    t << "c";
    EXPECT_EQ(t.screen(), lines({"ab\u4e2d", "c"}));
}

TEST(ScreenWide, WithoutAutowrapWideCharacterLandsBeforeTheEdge)
{
    TestTerminal t(5, 2);
    t << "\x1b[?7labcd\u4e2d";
    // With mode 7 off the pair is placed at columns 3 and 4, where its lead replaces the d.
    EXPECT_EQ(t.screen(), lines({"abc\u4e2d", ""}));
    EXPECT_EQ(t.cursor(), std::make_pair(0, 4));
}

TEST(ScreenWide, OverwritingHalfClearsTheOtherHalf)
{
    struct Case {
        const char* name;
        const char* input;
        const char* screen;
    };
    // In the third case the new pair covers columns 1 and 2, the spacer of one character and the
    // lead of the next. Columns 0 and 3 lose their partners and must turn blank, which gives one
    // space before the new character.
    const Case cases[] = {
        {"right half", "\u4e2d\u6587\x1b[2GX", " X\u6587"},
        {"left half", "\u4e2d\u6587\x1b[1GX", "X \u6587"},
        {"wide over a right half", "\u4e2d\u6587\x1b[2G\u5b57", " \u5b57"},
        {"ascii run across two", "\u4e2d\u6587\x1b[2GXY", " XY"},
        {"ascii run ending before a wide character", "a\u4e2d\rx\u0301", "x\u0301\u4e2d"},
    };
    for (const Case& c : cases) {
        TestTerminal t(10, 1);
        t << c.input;
        EXPECT_EQ(t.screen(), c.screen) << c.name;
        // no lone halves anywhere
        for (int col = 0; col < 10; ++col) {
            const vt::Cell& cell = t.cell(0, col);
            if (cell.wide()) {
                EXPECT_TRUE(col + 1 < 10 && t.cell(0, col + 1).spacer()) << c.name << col;
            }
            if (cell.spacer()) {
                EXPECT_TRUE(col > 0 && t.cell(0, col - 1).wide()) << c.name << col;
            }
        }
    }
}

TEST(ScreenWide, CombiningMarksJoinTheirBase)
{
    TestTerminal t(10, 2);
    t << "e\u0301x";
    EXPECT_EQ(t.term.combiningAt(t.abs(0), 0), U"\u0301");
    EXPECT_EQ(t.term.combiningAt(t.abs(0), 1), U"");
    EXPECT_EQ(t.cursor(), std::make_pair(0, 2));
    EXPECT_EQ(t.screen(), lines({"e\u0301x", ""}));

    TestTerminal wide(10, 2);
    wide << "\u4e2d\u0301\u0302";
    EXPECT_EQ(wide.term.combiningAt(wide.abs(0), 0), U"\u0301\u0302");
    EXPECT_EQ(wide.screen(), lines({"\u4e2d\u0301\u0302", ""}));

    // After abc the cursor reports column 2, the cell of c itself, so taking the cell left of the
    // cursor would pick b.
    TestTerminal edge(3, 2);
    edge << "abc\u0301";
    EXPECT_EQ(edge.term.combiningAt(edge.abs(0), 2), U"\u0301") << "at a pending wrap the mark joins the last cell";

    TestTerminal lone(3, 2);
    lone << "\u0301\r\n\u0301x";
    EXPECT_EQ(lone.screen(), lines({"", "x"})) << "a mark with nothing before it is dropped";
}

TEST(ScreenWide, CombiningMarksAreBounded)
{
    TestTerminal t(10, 2);
    t << "a";
    for (int i = 0; i < 1000; ++i)
        t << "\u0301";
    EXPECT_EQ(t.term.combiningAt(t.abs(0), 0).size(), 16u);
}

TEST(ScreenWide, CombiningMarkIsLostWhenItsCellIsOverwritten)
{
    TestTerminal t(10, 2);
    t << "e\u0301\rf";
    EXPECT_EQ(t.term.combiningAt(t.abs(0), 0), U"");
}

TEST(ScreenWide, TinyScreensNeverCrash)
{
    TestTerminal t(1, 1);
    t << "\u4e2d\u6587ab\u0301\x1b[5@\x1b[5P\x1b[2;5r\x1b[L\x1b[M";
    EXPECT_EQ(t.term.columns(), 1);
    TestTerminal bad(-5, 0);
    bad << "hello\r\nworld";
    EXPECT_GE(bad.term.columns(), 1);
    EXPECT_GE(bad.term.rows(), 1);
}

TEST(ScreenWide, EveryCodePointTakesItsWidth)
{
    // Printing looks widths up in its own table; each character must still advance the cursor by
    // charWidth(), marks (0) included, which have nothing to join at the start of a row.
    auto utf8 = [](char32_t c) {
        // Valid from U+0080 up, since the shared last step appends a continuation byte in every
        // case. U+4E2D gives E4, B8, AD.
        std::string s;
        if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
        }
        s += char(0x80 | (c & 0x3F));
        return s;
    };
    TestTerminal t(10, 1);
    int wrong = 0;
    for (char32_t c = 0xA0; c < 0x110000; c = c < 0x30000 ? c + 1 : c + 251) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // The carriage return puts the start at column 0, so the column afterwards equals the
        // width.
        t << "\r" << utf8(c);
        // The increment runs on each mismatch, so wrong counts them all though only the first five
        // are reported.
        if (t.cursor().second != vt::charWidth(c) && ++wrong <= 5)
            ADD_FAILURE() << std::hex << "U+" << uint32_t(c) << " advanced " << t.cursor().second;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
