/*
 * Sends OSC sequences and checks what the terminal stores, what it answers and what it passes on
 * to an observer. The test terminal gathers titles, replies and reports in the order they arrive,
 * while colours and links are read back from the terminal itself. Colours have two layers: the
 * setters give the theme, a sequence overrides it, and a reset code returns to the theme. Links
 * belong to cells and are looked up by absolute row and column. Refused input must leave the old
 * state alone and print nothing.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <gtest/gtest.h>

using vt::test::lines;
using vt::test::TestTerminal;
using Rgb = vt::Terminal::Rgb;

namespace {

TEST(ScreenOsc, TitlesNotifyForZeroAndTwo)
{
    TestTerminal t(10, 2);
    t << "\x1b]0;hello\a";
    EXPECT_EQ(t.term.title(), "hello");
    t << "\x1b]2;world\x1b\\";
    EXPECT_EQ(t.term.title(), "world");
    // Code 1 names only the icon, so it neither changes the title nor notifies; four sequences
    // give three entries in titles.
    t << "\x1b]1;icon only\a";
    EXPECT_EQ(t.term.title(), "world");
    // An empty title is a value like any other and is notified too.
    t << "\x1b]2;\a";
    EXPECT_EQ(t.term.title(), "");
    EXPECT_EQ(t.titles, (std::vector<std::string>{"hello", "world", ""}));
    EXPECT_EQ(t.screen(), lines({"", ""}));
}

TEST(ScreenOsc, PaletteSetAndQuery)
{
    struct Case {
        const char* seq;
        int index;
        Rgb expected;
    };
    // In the rgb: form a component is scaled by its own width: 8 is 8/15 of 255, or 136, and 800
    // is 2048/4095 of 255, or 128. Refused forms leave the default, 0xcd0000 for colour 1. The
    // upper-case RGB: prefix is refused as well: accepted, it would have made colour 9 white, not
    // red.
    const Case cases[] = {
        {"\x1b]4;1;rgb:ff/80/00\a", 1, {255, 128, 0}},
        {"\x1b]4;1;rgb:f/8/0\a", 1, {255, 136, 0}},
        {"\x1b]4;2;rgb:ffff/0000/8080\a", 2, {255, 0, 128}},
        {"\x1b]4;3;rgb:fff/000/800\a", 3, {255, 0, 128}},
        {"\x1b]4;200;#102030\a", 200, {0x10, 0x20, 0x30}},
        {"\x1b]4;255;#f80\a", 255, {0xf0, 0x80, 0}}, // the digits are the top bits, as XParseColor
        {"\x1b]4;9;RGB:ff/ff/ff\a", 9, {255, 0, 0}},
        {"\x1b]4;1;nonsense\a", 1, {0xcd, 0, 0}},
        {"\x1b]4;1;rgb:ff/ff\a", 1, {0xcd, 0, 0}},
        {"\x1b]4;1;rgb:fffff/0/0\a", 1, {0xcd, 0, 0}},
        {"\x1b]4;1;#ff\a", 1, {0xcd, 0, 0}},
        {"\x1b]4;1;rgb:zz/00/00\a", 1, {0xcd, 0, 0}},
    };
    for (const Case& c : cases) {
        TestTerminal t(10, 2);
        t << c.seq;
        // Adding 2 skips ESC and the bracket, which keeps control characters out of the start of
        // the failure message.
        EXPECT_EQ(t.term.paletteColor(c.index), c.expected) << c.seq + 2;
    }

    TestTerminal t(10, 2);
    // A bad index, a non-number, empty fields and no payload must also stay silent, since the
    // reply count below includes anything they sent. Reading colour 255 shows that 300 wasn't
    // clamped to it.
    t << "\x1b]4;300;#ffffff\a\x1b]4;x;#ffffff\a\x1b]4;;\a\x1b]4\a";
    EXPECT_EQ(t.term.paletteColor(255), (Rgb{238, 238, 238})) << "index 300 is refused";
    // The parts are handled from left to right, so the query for colour 1 already sees the new
    // value. Answers have 16 bits a channel, made by doubling the byte: 0x80 becomes 8080.
    t << "\x1b]4;1;#ff8000;2;?;1;?\a";
    ASSERT_EQ(t.replies.size(), 2u);
    EXPECT_EQ(t.replies[0], "\x1b]4;2;rgb:0000/cdcd/0000\a");
    EXPECT_EQ(t.replies[1], "\x1b]4;1;rgb:ffff/8080/0000\a");
}

TEST(ScreenOsc, EveryColourFormXParseColorTakesWithXtermsScaling)
{
    // What xterm 379 answered for each form, set as colour 1 and as the foreground.
    struct Case {
        const char* spec;
        const char* answer; // nullptr: refused, the colour stays
    };
    // The # form keeps the top eight bits of each channel, so #123456789 splits into 123, 456 and
    // 789 and gives 12, 45 and 78. The rgbi: form is an intensity and not linear: 0.5 gives bb,
    // not 80. Names ignore case and spaces.
    const Case cases[] = {
        {"#fff", "rgb:f0f0/f0f0/f0f0"},
        {"#123456", "rgb:1212/3434/5656"},
        {"#123456789", "rgb:1212/4545/7878"},
        {"#123456789abc", "rgb:1212/5656/9a9a"},
        {"rgb:f/0/8", "rgb:ffff/0000/8888"},
        {"rgb:ff/00/80", "rgb:ffff/0000/8080"},
        {"rgb:fff/000/888", "rgb:ffff/0000/8888"},
        {"rgb:ffff/0000/8888", "rgb:ffff/0000/8888"},
        {"rgbi:1/0.5/0", "rgb:ffff/bbbb/0000"},
        {"rgbi:0.25/0/1", "rgb:9393/0000/ffff"},
        {"red", "rgb:ffff/0000/0000"},
        {"RED", "rgb:ffff/0000/0000"},
        {"DarkSlateGray", "rgb:2f2f/4f4f/4f4f"},
        {"dark slate gray", "rgb:2f2f/4f4f/4f4f"},
        {"LightGoldenrod", "rgb:eeee/dddd/8282"},
        {"gray50", "rgb:7f7f/7f7f/7f7f"},
        {"grey100", "rgb:ffff/ffff/ffff"},
        {"rgb:0/0/0", "rgb:0000/0000/0000"},
        {"#12", nullptr},
        {"#0000000000000", nullptr},
        {"rgb:1/2", nullptr},
        {"rgbi:2/0/0", nullptr},
        {"rgbi:a/0/0", nullptr},
        {"nosuchcolor", nullptr},
    };
    for (const Case& c : cases) {
        TestTerminal t(10, 2);
        // A known foreground gives the refused forms a fixed answer to expect from code 10.
        t.term.setDefaultForeground({0, 0, 0});
        // Setting a colour sends no reply, so the two queries account for both expected answers.
        t << std::string("\x1b]4;1;") + c.spec + "\x1b\\\x1b]4;1;?\x1b\\";
        t << std::string("\x1b]10;") + c.spec + "\x1b\\\x1b]10;?\x1b\\";
        ASSERT_EQ(t.replies.size(), 2u) << c.spec;
        EXPECT_EQ(t.replies[0], std::string("\x1b]4;1;") + (c.answer ? c.answer : "rgb:cdcd/0000/0000") + "\x1b\\")
            << c.spec;
        EXPECT_EQ(t.replies[1], std::string("\x1b]10;") + (c.answer ? c.answer : "rgb:0000/0000/0000") + "\x1b\\")
            << c.spec;
    }
}

TEST(ScreenOsc, OneSequenceAsksForSeveralColours)
{
    TestTerminal t(10, 2);
    t.term.setDefaultForeground({0, 0, 0});
    t.term.setDefaultBackground({255, 255, 255});
    t.term.setCursorColor({0, 0, 0});
    t << "\x1b]4;1;?;2;?\x1b\\";
    // Each further value moves to the next code, so one sequence asks for 10, 11 and 12.
    t << "\x1b]10;?;?;?\x1b\\";
    t << "\x1b]17;?\x1b\\\x1b]19;?\x1b\\";
    EXPECT_EQ(t.replies, (std::vector<std::string>{
                             "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\",
                             "\x1b]4;2;rgb:0000/cdcd/0000\x1b\\",
                             "\x1b]10;rgb:0000/0000/0000\x1b\\",
                             "\x1b]11;rgb:ffff/ffff/ffff\x1b\\",
                             "\x1b]12;rgb:0000/0000/0000\x1b\\",
                             "\x1b]17;rgb:0000/0000/0000\x1b\\", // unset: reverse video, as xterm
                             "\x1b]19;rgb:ffff/ffff/ffff\x1b\\",
                         }));
    // Emptied so that the next comparison sees only the new answers.
    t.replies.clear();
    // After 117 resets the colour, the second query falls back to the foreground, black here.
    t << "\x1b]17;red\x1b\\\x1b]17;?\x1b\\\x1b]117\x1b\\\x1b]17;?\x1b\\";
    EXPECT_EQ(t.replies,
              (std::vector<std::string>{"\x1b]17;rgb:ffff/0000/0000\x1b\\", "\x1b]17;rgb:0000/0000/0000\x1b\\"}));
}

TEST(ScreenOsc, AnAnswerEndsAsItsQueryEnded)
{
    // xterm answers with the terminator it was asked with; a program that asked with BEL reads up to BEL.
    struct Case {
        const char* query;
        const char* answer; // before its terminator
    };
    const Case cases[] = {
        {"\x1b]4;1;?", "\x1b]4;1;rgb:cdcd/0000/0000"}, {"\x1b]10;?", "\x1b]10;rgb:0101/0101/0101"},
        {"\x1b]11;?", "\x1b]11;rgb:0202/0202/0202"},   {"\x1b]12;?", "\x1b]12;rgb:0303/0303/0303"},
        {"\x1b]17;?", "\x1b]17;rgb:0101/0101/0101"},   {"\x1b]19;?", "\x1b]19;rgb:0202/0202/0202"},
    };
    for (const Case& c : cases) {
        for (const std::string end : {"\a", "\x1b\\"}) {
            const std::string query = c.query + end;
            // Whole, and cut before the terminator and inside ST, as a slow pipe delivers it.
            for (size_t cut : {query.size(), query.size() - end.size(), query.size() - 1}) {
                // New for each cut, because replies add up over the life of a terminal.
                TestTerminal t(10, 2);
                // Three different greys, so an answer that took the wrong colour would show.
                // Unset, 17 answers with the foreground and 19 with the background.
                t.term.setDefaultForeground({1, 1, 1});
                t.term.setDefaultBackground({2, 2, 2});
                t.term.setCursorColor({3, 3, 3});
                t << query.substr(0, cut);
                t << query.substr(cut);
                EXPECT_EQ(t.replies, std::vector<std::string>{c.answer + end})
                    << c.query + 1 << (end == "\a" ? " BEL" : " ST") << ", cut at " << cut;
            }
        }
    }
    // Two queries in one write check that the first terminator isn't carried over to the second
    // answer.
    TestTerminal t(10, 2);
    t << "\x1b]4;1;?\a\x1b]4;2;?\x1b\\";
    EXPECT_EQ(t.replies,
              (std::vector<std::string>{"\x1b]4;1;rgb:cdcd/0000/0000\a", "\x1b]4;2;rgb:0000/cdcd/0000\x1b\\"}))
        << "each answer takes its own query's end";
}

TEST(ScreenOsc, DefaultPaletteIsXterms)
{
    vt::Terminal t(10, 2);
    EXPECT_EQ(t.paletteColor(4), (Rgb{0, 0, 0xee}));
    EXPECT_EQ(t.paletteColor(12), (Rgb{0x5c, 0x5c, 0xff}));
    // Colours 16 to 231 form a 6x6x6 cube with blue changing fastest, on the levels 0, 95, 135,
    // 175, 215 and 255. So 17 is one step of blue and 231 is white. From 232 on come greys 10
    // apart starting at 8, and the last is 8 + 23 * 10 = 238.
    EXPECT_EQ(t.paletteColor(16), (Rgb{0, 0, 0}));
    EXPECT_EQ(t.paletteColor(17), (Rgb{0, 0, 95}));
    EXPECT_EQ(t.paletteColor(231), (Rgb{255, 255, 255}));
    EXPECT_EQ(t.paletteColor(232), (Rgb{8, 8, 8}));
    EXPECT_EQ(t.paletteColor(255), (Rgb{238, 238, 238}));
}

TEST(ScreenOsc, PaletteResetReturnsToTheTheme)
{
    TestTerminal t(10, 2);
    // These setters define what a reset returns to. Colour 3 gets no theme value, so it must fall
    // back to the built-in one.
    t.term.setPaletteColor(1, {1, 2, 3});
    t.term.setPaletteColor(2, {4, 5, 6});
    // Overrides three colours but resets only the first, so colour 2 must still be white
    // afterwards.
    t << "\x1b]4;1;#ffffff;2;#ffffff;3;#ffffff\a\x1b]104;1\a";
    EXPECT_EQ(t.term.paletteColor(1), (Rgb{1, 2, 3}));
    EXPECT_EQ(t.term.paletteColor(2), (Rgb{255, 255, 255}));
    // Without an index the reset covers the whole palette.
    t << "\x1b]104\a";
    EXPECT_EQ(t.term.paletteColor(2), (Rgb{4, 5, 6}));
    EXPECT_EQ(t.term.paletteColor(3), (Rgb{0xcd, 0xcd, 0}));
}

TEST(ScreenOsc, DynamicColoursSetQueryAndReset)
{
    TestTerminal t(10, 2);
    t.term.setDefaultForeground({1, 1, 1});
    t.term.setDefaultBackground({2, 2, 2});
    t.term.setCursorColor({3, 3, 3});
    t << "\x1b]10;?\a\x1b]11;?\a\x1b]12;?\a";
    EXPECT_EQ(t.replies, (std::vector<std::string>{"\x1b]10;rgb:0101/0101/0101\a", "\x1b]11;rgb:0202/0202/0202\a",
                                                   "\x1b]12;rgb:0303/0303/0303\a"}));
    t << "\x1b]10;#ff0000\a\x1b]11;rgb:00/ff/00\a\x1b]12;#00f\a";
    EXPECT_EQ(t.term.defaultForeground(), (Rgb{255, 0, 0}));
    EXPECT_EQ(t.term.defaultBackground(), (Rgb{0, 255, 0}));
    EXPECT_EQ(t.term.cursorColor(), (Rgb{0, 0, 0xf0}));
    t << "\x1b]10;#000000;#ffffff\a";
    EXPECT_EQ(t.term.defaultBackground(), (Rgb{255, 255, 255})) << "a second value goes to the next code";
    // Each code resets its own colour to the value given by the setter, not to a built-in one.
    t << "\x1b]110\a\x1b]111\a\x1b]112\a";
    EXPECT_EQ(t.term.defaultForeground(), (Rgb{1, 1, 1}));
    EXPECT_EQ(t.term.defaultBackground(), (Rgb{2, 2, 2}));
    EXPECT_EQ(t.term.cursorColor(), (Rgb{3, 3, 3}));
}

TEST(ScreenOsc, HyperlinksCoverTheirText)
{
    TestTerminal t(20, 2);
    // The text link fills columns 0 to 3, " plain " fills 4 to 10, f is at 11 and the wide
    // character starts at 12. An OSC 8 with an empty address closes the link, so the middle part
    // has none.
    t << "\x1b]8;id=7;https://a.example/x\alink\x1b]8;;\a plain \x1b]8;;file:///tmp\x1b\\f\u4e2d";
    for (int col = 0; col < 4; ++col) {
        const auto link = t.term.hyperlinkAt(t.abs(0), col);
        ASSERT_TRUE(link.has_value()) << col;
        EXPECT_EQ(link->uri, "https://a.example/x");
        EXPECT_EQ(link->params, "id=7");
    }
    for (int col = 4; col < 11; ++col)
        EXPECT_FALSE(t.term.hyperlinkAt(t.abs(0), col).has_value()) << col;
    ASSERT_TRUE(t.term.hyperlinkAt(t.abs(0), 11).has_value());
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(0), 11)->uri, "file:///tmp");
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(0), 12)->uri, "file:///tmp");
    EXPECT_EQ(t.screen(), lines({"link plain f\u4e2d", ""}));
    // A column past the edge or a row before the first gives no link.
    EXPECT_FALSE(t.term.hyperlinkAt(t.abs(0), 99).has_value());
    EXPECT_FALSE(t.term.hyperlinkAt(vt::AbsRow(-5), 0).has_value());
}

TEST(ScreenOsc, HyperlinkSurvivesOverwriteElsewhereAndEndsWhenOverwritten)
{
    TestTerminal t(10, 2);
    t << "\x1b]8;;https://x\aabc\x1b]8;;\a";
    // rewriting the same row many times must keep the link table of the row bounded and correct
    for (int i = 0; i < 500; ++i)
        t << "\x1b[1;4H\x1b]8;;https://y" + std::to_string(i) + "\ad\x1b]8;;\a";
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(0), 0)->uri, "https://x");
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(0), 3)->uri, "https://y499");
    // No link is open at this point, so writing Z over the a takes the link off that cell.
    t << "\x1b[1;1HZ";
    EXPECT_FALSE(t.term.hyperlinkAt(t.abs(0), 0).has_value());
}

TEST(ScreenOsc, LinkIdsAreRecycledInLongSessions)
{
    TestTerminal t(10, 2);
    t << "\x1b]8;;https://first\af\x1b]8;;\a";
    std::string burst;
    // Each x lands on the same cell and replaces the link before it. The numbers run through 70000
    // links, yet at the end only the first and the last are still on screen.
    for (int i = 0; i < 70000; ++i)
        burst += "\x1b[1;5H\x1b]8;;https://n" + std::to_string(i) + "\ax";
    t << burst << "\x1b]8;;\a";
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(0), 0)->uri, "https://first");
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(0), 4)->uri, "https://n69999");
    // Opening the first address again after so many others must lead to that address and not to
    // one that used its id in between.
    t << "\x1b[2;1H\x1b]8;;https://first\ag\x1b]8;;https://last\ah";
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(1), 0)->uri, "https://first");
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(1), 1)->uri, "https://last");
}

// Renumbering the links must not hand an id to a cell that never had a link (one with only an
// underline colour keeps its side-table entry with no link in it).
TEST(ScreenOsc, LinkRecyclingLeavesUnlinkedCellsUnlinked)
{
    TestTerminal t(10, 2);
    // Gives the u an underline colour but no link, then resets the attributes so that the later x
    // cells don't carry them.
    t << "\x1b[4;58;2;255;0;0mu\x1b[m";
    std::string burst;
    for (int i = 0; i < 70000; ++i)
        burst += "\x1b[1;5H\x1b]8;;https://n" + std::to_string(i) + "\ax\x1b]8;;\a";
    t << burst;
    EXPECT_FALSE(t.term.hyperlinkAt(t.abs(0), 0).has_value());
    EXPECT_EQ(t.term.hyperlinkAt(t.abs(0), 4)->uri, "https://n69999");
}

// More distinct links than ids, all still on screen or in scrollback (ls --hyperlink in a big
// folder): the newest links keep theirs, and a cell never points at another cell's link.
TEST(ScreenOsc, LinkFloodKeepsTheNewestLinksAndNeverMixesThemUp)
{
    constexpr int kColumns = 88;
    constexpr int kLinks = 70000;
    // The flood fills 796 rows, so a scrollback of 2000 keeps them all and no link is lost merely
    // because its row was evicted.
    TestTerminal t(kColumns, 27, 2000);
    std::string flood;
    for (int i = 0; i < kLinks; ++i)
        flood += "\x1b]8;;u" + std::to_string(i) + "\x1b\\L\x1b]8;;\x1b\\";
    t << flood;
    // The last link is on the bottom row, 26 below the visible top. It lies 69999 / 88 = 795 rows
    // below the first one, so counting back by that gives the row of link 0.
    const vt::AbsRow first = t.term.topVisibleRow() + 26 - (kLinks - 1) / kColumns;
    int linked = 0;
    for (int i = 0; i < kLinks; ++i) {
        const auto link = t.term.hyperlinkAt(first + i / kColumns, i % kColumns);
        // An older cell may have lost its link, but one that still has a link must have its own.
        if (!link)
            continue;
        ++linked;
        ASSERT_EQ(link->uri, "u" + std::to_string(i)) << i;
    }
    // The newest 30000 must be there without a gap, which the count alone wouldn't show.
    for (int i = kLinks - 30000; i < kLinks; ++i)
        ASSERT_TRUE(t.term.hyperlinkAt(first + i / kColumns, i % kColumns).has_value()) << i;
    EXPECT_GE(linked, 30000);
}

TEST(ScreenOsc, ShellReportsReachTheObserverInOrder)
{
    TestTerminal t(20, 3);
    // The position is taken when each sequence arrives: the first report comes after ab at column
    // 2, the second after cd at column 4, and the rest at the start of row 1. Title, link,
    // clipboard and the unknown code 999 produce no report, which leaves five. A bare 133 is
    // reported with an empty payload.
    t << "ab\x1b]133;A\acd\x1b]7;file://host/tmp\x1b\\\r\n"
         "\x1b]1337;CurrentDir=/"
         "x\a\x1b]7717;token;verb\a\x1b]133\a\x1b]0;title\a\x1b]8;;u\a\x1b]52;c;aGk=\a\x1b]999;z\a";
    // Stops the test on a wrong count, since the loop below indexes five entries.
    ASSERT_EQ(t.reports.size(), 5u);
    struct Expect {
        int code;
        const char* payload;
        int col;
        int64_t row;
    };
    const Expect expected[] = {
        {133, "A", 2, 0}, {7, "file://host/tmp", 4, 0}, {1337, "CurrentDir=/x", 0, 1}, {7717, "token;verb", 0, 1},
        {133, "", 0, 1},
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(t.reports[i].code, expected[i].code) << i;
        EXPECT_EQ(t.reports[i].payload, expected[i].payload) << i;
        EXPECT_EQ(t.reports[i].cursorColumn.value, expected[i].col) << i;
        EXPECT_EQ(t.reports[i].cursorRow, vt::AbsRow(expected[i].row)) << i;
    }
    EXPECT_TRUE(t.term.rowPromptMark(vt::AbsRow(0)));
    EXPECT_FALSE(t.term.rowPromptMark(vt::AbsRow(1))) << "only A marks a prompt";
}

TEST(ScreenOsc, ObserverRowIsAbsoluteAfterEviction)
{
    // With a scrollback of five, 40 line feeds drop the oldest rows, yet the cursor is still on
    // row 40 because numbers aren't reused.
    TestTerminal t(10, 3, 5);
    for (int i = 0; i < 40; ++i)
        t << "x\r\n";
    t << "abc\x1b]133;A;k=v\a";
    ASSERT_EQ(t.reports.size(), 1u);
    EXPECT_EQ(t.reports[0].cursorRow, vt::AbsRow(40));
    EXPECT_EQ(t.reports[0].cursorRow, t.term.cursor().row);
    EXPECT_EQ(t.reports[0].cursorColumn.value, 3);
    // The payload is passed on whole, and the extra field after A doesn't stop the row from being
    // marked.
    EXPECT_EQ(t.reports[0].payload, "A;k=v");
    EXPECT_GT(t.term.firstRow(), vt::AbsRow(0));
    EXPECT_TRUE(t.term.rowPromptMark(vt::AbsRow(40)));
}

TEST(ScreenOsc, ClipboardIsRefused)
{
    TestTerminal t(10, 2);
    // Setting, asking and an empty request must all pass in silence; an answer to the ? would tell
    // the program what the clipboard holds. The ok printed afterwards shows that the last string
    // was read to its end.
    t << "\x1b]52;c;aGVsbG8=\a\x1b]52;c;?\a\x1b]52;;\x1b\\ok";
    EXPECT_TRUE(t.replies.empty());
    EXPECT_TRUE(t.reports.empty());
    EXPECT_EQ(t.screen(), lines({"ok", ""}));
}

TEST(ScreenOsc, MalformedAndOverlongAreIgnored)
{
    TestTerminal t(10, 2);
    // Sets a title first, so that a bad sequence that changed it would be noticed.
    t << "\x1b]2;kept\a";
    // The codes are in turn not a number, missing, absent with no payload, negative and too large.
    t << "\x1b]abc;x\a\x1b];x\a\x1b]\a\x1b]-1;x\a\x1b]99999999;x\a";
    // 2u << 20 is 2097152 characters. The long title must be dropped, not cut short, and swallowed
    // up to its BEL, or the rest of it would be printed before "after".
    t << "\x1b]2;" + std::string(2u << 20, 'y') + "\a" + "after";
    EXPECT_EQ(t.term.title(), "kept");
    EXPECT_EQ(t.screen(), lines({"after", ""}));
    EXPECT_TRUE(t.replies.empty());
}

} // namespace
