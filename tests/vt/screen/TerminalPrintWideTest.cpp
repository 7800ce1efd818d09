/*
 * Writes wide characters, combining marks and grapheme clusters to a terminal and checks which
 * cells they take. A two-cell character puts its code point in the left cell and leaves a spacer
 * with code point 0 on the right; the other code points of a cluster stay with the first cell and
 * are read back through combiningAt(). Expected widths come from tables, from vt::charWidth() and,
 * for clusters that aren't emoji, from the C library through libcWidth(). Some clusters are
 * written both whole and in parts, since the result must not depend on it.
 */
#include "vt/screen/ScreenTestTerminal.h"
#include "vt/unicode/CharWidth.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <gtest/gtest.h>
#include <locale.h>
#include <string>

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
    // The wide character needs two cells and only column 4 is left, so it moves to the next row
    // whole. The blank cell at the end of the first row isn't text: joining the wrapped rows gives
    // the string back without a gap.
    t << "abcd\u4e2d";
    EXPECT_EQ(t.screen(), lines({"abcd", "\u4e2d", ""}));
    EXPECT_TRUE(t.term.rowWrapped(t.abs(0)));
    EXPECT_EQ(t.cursor(), std::make_pair(1, 2));
    EXPECT_EQ(t.term.text(t.abs(0), t.abs(2), vt::TextJoin::JoinWrapped), "abcd\u4e2d");
}

TEST(ScreenWide, WideCharacterFillingTheRowWaitsToWrap)
{
    TestTerminal t(4, 2);
    t << "ab\u4e2d";
    // The character ends in the last column, so the cursor stays on column 3 and the wrap waits
    // until c arrives.
    EXPECT_EQ(t.cursor(), std::make_pair(0, 3));
    t << "c";
    EXPECT_EQ(t.screen(), lines({"ab\u4e2d", "c"}));
}

TEST(ScreenWide, WithoutAutowrapWideCharacterLandsBeforeTheEdge)
{
    TestTerminal t(5, 2);
    // After abcd the cursor sits on column 4 and can't wrap, so the character steps back to
    // columns 3 and 4 and replaces the d.
    t << "\x1b[?7labcd\u4e2d";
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
    // In the first four cases two wide characters fill columns 0 to 3. In the third the new one
    // lands on columns 1 and 2, which cuts one half off each: columns 0 and 3 turn blank. The last
    // case checks the opposite, that a run ending just before a wide character leaves it whole.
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
    // A two-cell character can't fit on one column, and the inserts, deletes and margins ask for
    // more than the screen has. Sizes below 1 are raised, so -5 by 0 still gives at least one
    // cell.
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
        // Takes code points from U+0080 up; the last continuation byte is common to the three
        // lengths. U+00E9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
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
    // Each code point up to U+2FFFF is tried, then one in 251. The start at U+00A0 leaves out
    // ASCII and the C0 and C1 controls, and surrogates are skipped since UTF-8 can't encode them.
    for (char32_t c = 0xA0; c < 0x110000; c = c < 0x30000 ? c + 1 : c + 251) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        // The return puts the cursor at column 0 and ends the previous cluster, so the column
        // after the character is its own width.
        t << "\r" << utf8(c);
        if (t.cursor().second != vt::charWidth(c) && ++wrong <= 5)
            ADD_FAILURE() << std::hex << "U+" << uint32_t(c) << " advanced " << t.cursor().second;
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace

namespace {

// Grapheme clusters (UAX #29) take one cell: two wide when they are emoji. The code points after the
// first stay with the cell, in the side table that holds combining marks, and copy back whole.
TEST(ScreenWide, GraphemeClustersTakeOneCell)
{
    struct Case {
        const char* name;
        std::vector<std::string> writes; // written one after another
        char32_t base;
        std::u32string rest; // the cluster's other code points
        bool wide;
    };
    const Case cases[] = {
        {"flag", {"\U0001F1FA\U0001F1F8"}, U'\U0001F1FA', U"\U0001F1F8", true},
        {"flag split across writes", {"\U0001F1FA", "\U0001F1F8"}, U'\U0001F1FA', U"\U0001F1F8", true},
        {"skin tone", {"\U0001F44D\U0001F3FD"}, U'\U0001F44D', U"\U0001F3FD", true},
        {"zwj family",
         {"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
         U'\U0001F468',
         U"\u200D\U0001F469\u200D\U0001F467",
         true},
        {"keycap", {"1\uFE0F\u20E3"}, U'1', U"\uFE0F\u20E3", true},
        {"keycap split after its digit", {"#", "\uFE0F\u20E3"}, U'#', U"\uFE0F\u20E3", true},
        {"emoji presentation of a narrow pictograph", {"\u2764\uFE0F"}, U'\u2764', U"\uFE0F", true},
        {"a variation selector on a letter changes no width", {"a\uFE0F"}, U'a', U"\uFE0F", false},
        {"a spacing mark joins a narrow base", {"\u0915\u093F"}, U'\u0915', U"\u093F", true},
    };
    for (const Case& c : cases) {
        TestTerminal t(20, 6);
        std::string all;
        for (const std::string& w : c.writes) {
            t << w;
            all += w;
        }
        // The bar can't join a cluster, so its column shows how many cells the cluster took.
        t << "|";
        const int width = c.wide ? 2 : 1;
        EXPECT_EQ(t.cell(0, 0).cp, c.base) << c.name;
        EXPECT_EQ(t.cell(0, 0).wide(), c.wide) << c.name;
        EXPECT_EQ(t.term.combiningAt(t.abs(0), 0), c.rest) << c.name;
        EXPECT_EQ(t.cell(0, width).cp, U'|') << c.name;
        EXPECT_EQ(t.cursor(), std::make_pair(0, width + 1)) << c.name;
        EXPECT_EQ(t.screen(), all + "|\n\n\n\n\n") << c.name;
        t.term.setSelection({t.abs(0), vt::Column(0)}, {t.abs(0), vt::Column(0)});
        EXPECT_EQ(t.term.selectedText(), all) << c.name;
    }
}

// wcswidth() of UTF-8 text in the C.UTF-8 locale.
int libcWidth(const std::string& text)
{
    // The negative results can't equal a width in the table, so a missing locale (-2) or a failed
    // conversion (-3) fails the comparison instead of passing quietly.
    const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    if (utf8 == locale_t(nullptr))
        return -2;
    // uselocale() changes the calling thread alone, and the old locale has to be put back before
    // the new one is freed.
    const locale_t before = ::uselocale(utf8);
    std::wstring wide(text.size() + 1, L'\0');
    const size_t n = std::mbstowcs(wide.data(), text.c_str(), wide.size());
    const int width = n == size_t(-1) ? -3 : ::wcswidth(wide.c_str(), n);
    ::uselocale(before);
    ::freelocale(utf8);
    return width;
}

// A cluster takes min(2, the sum of its code points' widths) cells, as wcswidth() counts them, and two
// whenever it is an emoji presentation.
TEST(ScreenWide, AClusterTakesItsCodePointsWidthUpToTwo)
{
    struct Case {
        const char* name;
        const char* text;
        int cells;
        bool emoji = false; // libc counts an emoji sequence by its code points; the engine gives it two
    };
    // The sums, by example: ka and the spacing vowel sign i are 1 + 1 = 2, with the non-spacing u
    // 1 + 0 = 1. The keycap adds up to 1 and the family of three to 6, yet both take 2 as emoji,
    // so rows like these skip the libc comparison.
    const Case cases[] = {
        {"Devanagari ka with the vowel sign i (spacing)", "\u0915\u093F", 2},
        {"Devanagari ka with the vowel sign u (non-spacing)", "\u0915\u0941", 1},
        {"Devanagari ka with virama", "\u0915\u094D", 1},
        {"Thai ko kai with sara am", "\u0E01\u0E33", 2},
        {"Tamil ka with the vowel sign aa", "\u0B95\u0BBE", 2},
        {"a letter with a combining acute", "e\u0301", 1},
        {"a letter with two combining marks", "a\u0301\u0323", 1},
        {"a wide ideograph with a combining mark", "\u4E2D\u0301", 2},
        {"Hangul jamo leading and medial", "\u1100\u1161", 2},
        {"Hangul jamo leading, medial and final", "\u1100\u1161\u11A8", 2},
        {"a variation selector on a letter", "a\uFE0F", 1},
        {"text presentation of a wide emoji", "\u231A\uFE0E", 2},
        {"emoji presentation of a narrow pictograph", "\u2764\uFE0F", 2, true},
        {"a keycap", "1\uFE0F\u20E3", 2, true},
        {"a keycap without VS16", "1\u20E3", 1},
        {"a flag", "\U0001F1FA\U0001F1F8", 2, true},
        {"a skin tone", "\U0001F44D\U0001F3FD", 2, true},
        {"a zwj family of three wide emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 2, true},
        {"a narrow pictograph joined to a wide one", "\u2764\u200D\U0001F525", 2, true},
        {"a tag sequence flag", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text(c.text);
        TestTerminal t(20, 2);
        t << text << "|";
        EXPECT_EQ(t.cell(0, 0).wide(), c.cells == 2);
        EXPECT_EQ(t.cell(0, c.cells).cp, U'|');
        EXPECT_EQ(t.cursor(), std::make_pair(0, c.cells + 1));
        EXPECT_EQ(t.screen(), lines({text + "|", ""}));
        if (!c.emoji) {
            EXPECT_EQ(libcWidth(text), c.cells) << "as libc counts it";
        }
        // Written a code point at a time, the cluster comes out the same.
        TestTerminal split(20, 2);
        for (size_t at = 0; at < text.size();) {
            const auto lead = static_cast<unsigned char>(text[at]);
            // The lead byte gives the length, which holds because at rests on the start of a
            // character in valid UTF-8: e with U+0301 is cut as 0x65, then 0xCC 0x81.
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            split << text.substr(at, length);
            at += length;
        }
        split << "|";
        EXPECT_EQ(split.screen(), t.screen());
        EXPECT_EQ(split.cursor(), t.cursor());
    }
}

TEST(ScreenWide, ClusterBoundaries)
{
    struct Case {
        const char* name;
        const char* input;
        std::vector<int> starts; // columns where a cell with a character starts, in order
    };
    // Regional indicators pair from the left, so three make a flag in columns 0 and 1 and a lone
    // one at column 2. With clusters off, each of the four code points takes its own two cells.
    // The soft hyphen takes column 0, the flag after it columns 1 and 2, and x column 3.
    const Case cases[] = {
        {"two flags", "\U0001F1FA\U0001F1F8\U0001F1EB\U0001F1F7", {0, 2}},
        {"a third regional indicator starts anew", "\U0001F1FA\U0001F1F8\U0001F1EB", {0, 2}},
        {"an escape sequence ends the cluster", "\U0001F1FA\x1b[m\U0001F1F8", {0, 2}},
        {"a pictograph without zwj is its own", "\U0001F468\U0001F469", {0, 2}},
        {"ascii after zwj is its own", "\U0001F468\u200Dx", {0, 2}},
        {"clusters off", "\x1b[?2027l\U0001F1FA\U0001F1F8\U0001F44D\U0001F3FD", {0, 2, 4, 6}},
        // a zero-width control ends what came before; the flag after it is one cluster
        {"a flag after a zero-width space", "x\u200B\U0001F1FA\U0001F1F8", {0, 1}},
        {"a skin tone after a zero-width space and a pictograph", "x\u200B\U0001F44D\U0001F3FD", {0, 1}},
        {"a flag after a soft hyphen", "\u00AD\U0001F1FA\U0001F1F8x", {0, 1, 3}},
    };
    for (const Case& c : cases) {
        TestTerminal t(20, 2);
        t << c.input;
        std::vector<int> starts;
        // Spacers and blank cells hold code point 0, so just the starts are collected.
        for (int col = 0; col < 20; ++col)
            if (t.cell(0, col).cp != 0)
                starts.push_back(col);
        EXPECT_EQ(starts, c.starts) << c.name;
    }
}

TEST(ScreenWide, ClusterAtTheRightEdgeCannotWiden)
{
    TestTerminal t(4, 2);
    // The digit fills the last column before the keycap parts arrive; with no cell to widen into,
    // they are stored and the width stays 1.
    t << "abc1\uFE0F\u20E3";
    EXPECT_FALSE(t.cell(0, 3).wide());
    EXPECT_EQ(t.term.combiningAt(t.abs(0), 3), U"\uFE0F\u20E3");
    t << "x";
    EXPECT_EQ(t.screen(), lines({"abc1\uFE0F\u20E3", "x"}));
    // in the middle of a row it widens over what was there, cutting a wide character cleanly
    TestTerminal u(6, 1);
    // Columns 2-3 and 4-5 hold the two ideographs. The heart lands on column 3 and blanks column
    // 2, then U+FE0F widens it over column 4, which cuts the second ideograph and must blank its
    // spacer in column 5.
    u << "ab\u4e2d\u6587\x1b[4G\u2764\uFE0F";
    EXPECT_TRUE(u.cell(0, 3).wide());
    EXPECT_FALSE(u.cell(0, 5).spacer());
    EXPECT_EQ(u.screen(), "ab \u2764\uFE0F");
    EXPECT_EQ(u.cursor(), std::make_pair(0, 5));
}

TEST(ScreenWide, ClusteringIsReportedAsModeTwentyTwentySeven)
{
    TestTerminal t(10, 2);
    EXPECT_TRUE(t.term.modes().graphemeClusters);
    // The mode is on by default; a 1 in the reply means set and a 2 reset, so the three answers
    // follow the two switches.
    t << "\x1b[?2027$p\x1b[?2027l\x1b[?2027$p\x1b[?2027h\x1b[?2027$p";
    EXPECT_EQ(t.replies, (std::vector<std::string>{"\x1b[?2027;1$y", "\x1b[?2027;2$y", "\x1b[?2027;1$y"}));
}

} // namespace
