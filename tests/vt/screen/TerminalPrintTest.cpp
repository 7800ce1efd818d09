/*
 * Feeds byte strings to a terminal and compares the grid it ends with. The first tests use small
 * inputs with exact expected screens; the others build long pseudo-random streams from fixed
 * seeds. One of those applies checkInvariants() as it goes. Two take a run with the fast paths off
 * as the reference and expect runs with them on to match it, through the text that fullState()
 * makes of the cells and the cursor, while the same input is cut into reads of different sizes.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using vt::test::lines;
using vt::test::TestTerminal;

namespace {

TEST(ScreenPrint, RepeatRepeatsTheLastCharacter)
{
    struct Case {
        const char* input;
        const char* screen;
    };
    // After xy, 12 more y make 14 characters: 10 fill the first row and 4 go to the second. With
    // 65535 repeats there are 65536 copies of a, or 6553 rows of 10 with 6 left over, hence the
    // six on the last row; the wide character fits 5 to a row, so 65536 leave 1. The z written
    // after homing replaces the left half of a wide character there and blanks its right half.
    const Case cases[] = {
        {"ab\x1b[3b", "abbbb\n"},
        {"a\x1b[b", "aa\n"},
        {"a\x1b[0b", "aa\n"},
        {"\u4e2d\x1b[2b", "\u4e2d\u4e2d\u4e2d\n"},
        {"\x1b[5b", "\n"},
        {"xy\x1b[12b", "xyyyyyyyyy\nyyyy"},
        {"\x1b(0q\x1b[2b", "\u2500\u2500\u2500\n"},
        {"a\x1b[65535b\x1b[Hz", "zaaaaaaaaa\naaaaaa"},
        {"\u4e2d\x1b[65535b\x1b[Hz", "z \u4e2d\u4e2d\u4e2d\u4e2d\n\u4e2d"},
    };
    for (const Case& c : cases) {
        TestTerminal t(10, 2);
        t << c.input;
        EXPECT_EQ(t.screen(), c.screen) << c.input;
    }
}

// Only a graphic character printed just before REP is repeated: controls, escape and control
// sequences, strings and REP itself end it.
TEST(ScreenPrint, RepeatNeedsAGraphicCharacterJustBefore)
{
    struct Case {
        const char* input;
        const char* screen;
    };
    // A second REP right after the first adds nothing, so c with two of them gives cc, while a
    // printed d in between lets REP work again: three c, then two d. A combining mark is an end
    // too, so neither the base nor the mark is repeated.
    const Case cases[] = {
        {"c\033[m\033[b|", "c|\n\n\n\n\n"},
        {"c\033[b\033[b|", "cc|\n\n\n\n\n"},
        {"z\033[4;9H\033[2b|", "z\n\n\n        |\n\n"},
        {"c\r\033[2b|", "|\n\n\n\n\n"},
        {"c\0337\033[2b|", "c|\n\n\n\n\n"},
        {"c\033]0;t\007\033[2b|", "c|\n\n\n\n\n"},
        {"e\u0301\033[2b|", "e\u0301|\n\n\n\n\n"},
        {"\u4e2d\u0301\033[2b|", "\u4e2d\u0301|\n\n\n\n\n"},
        {"c\033[2bd\033[1b", "cccdd\n\n\n\n\n"},
    };
    for (const Case& c : cases) {
        TestTerminal t(20, 6);
        t << c.input;
        EXPECT_EQ(t.screen(), c.screen) << c.input;
    }
}

TEST(ScreenPrint, LineDrawingMapsOnlyItsRange)
{
    TestTerminal t(40, 1);
    // The mapping covers '_' to '~': A, Z and ^ lie below it and come out as typed, while '_'
    // becomes a no-break space. The last q follows the switch back to ASCII and stays a q, though
    // the earlier one became a horizontal line.
    t << "\x1b(0AZ^_`afjklmnqtuvwxyz{|}~\x1b(Bq";
    EXPECT_EQ(t.screen(), "AZ^\u00a0\u25c6\u2592\u00b0\u2518\u2510\u250c\u2514\u253c\u2500\u251c\u2524\u2534\u252c"
                          "\u2502\u2264\u2265\u03c0\u2260\u00a3\u00b7q");
}

TEST(ScreenPrint, InvisibleCodePointsNeverReachTheGrid)
{
    TestTerminal t(10, 1);
    // U+0085 and U+009B arrive as two-byte UTF-8, not as raw control bytes. If the second acted as
    // CSI, the c after it would be taken as its final byte and vanish from the screen. The literal
    // is split before d because a hex escape takes in as many hex digits as follow.
    t << "a\u0085b\u009bc\x7f"
         "d";
    EXPECT_EQ(t.screen(), "abcd");
}

TEST(ScreenPrint, ReplacementCharacterForBadUtf8)
{
    TestTerminal t(10, 1);
    t << "a\xff"
         "b";
    EXPECT_EQ(t.screen(), "a\ufffdb");
}

// Every cell pair stays consistent and the cursor stays on the screen, whatever arrives.
void checkInvariants(const vt::Terminal& t, int step)
{
    const vt::CursorState c = t.cursor();
    ASSERT_GE(c.screenRow, 0) << step;
    ASSERT_LT(c.screenRow, t.rows()) << step;
    ASSERT_GE(c.col.value, 0) << step;
    ASSERT_LT(c.col.value, t.columns()) << step;
    ASSERT_EQ(c.row, t.topVisibleRow() + c.screenRow) << step;
    ASSERT_LE(t.firstRow(), t.topVisibleRow()) << step;
    ASSERT_EQ(t.endRow() - t.topVisibleRow(), t.rows()) << step;
    for (vt::AbsRow r = t.topVisibleRow(); r < t.endRow(); r = r + 1) {
        const auto cells = t.rowCells(r);
        ASSERT_EQ(int(cells.size()), t.columns()) << step;
        for (size_t x = 0; x < cells.size(); ++x) {
            // A wide cell needs a spacer on its right and a spacer needs a wide cell on its left,
            // so both directions are tested. The index checks make a wide cell in the last column,
            // or a spacer in the first, fail without reading outside the row.
            const bool pairedRight = !cells[x].wide() || (x + 1 < cells.size() && cells[x + 1].spacer());
            const bool pairedLeft = !cells[x].spacer() || (x > 0 && cells[x - 1].wide());
            ASSERT_TRUE(pairedRight && pairedLeft) << step << " col " << x;
        }
    }
}

TEST(ScreenRobustness, RandomInputKeepsInvariants)
{
    const char* fragments[] = {
        "a",
        "hello ",
        "\u4e2d",
        "\U0001F600",
        "\u0301",
        "\u200d",
        "\r",
        "\n",
        "\b",
        "\t",
        "\x0e",
        "\x0f",
        "\0337",
        "\0338",
        "\033D",
        "\033M",
        "\033E",
        "\033H",
        "\033c",
        "\x1b#8",
        "\x1b(0",
        "\x1b(B",
        "\x1b[?1049h",
        "\x1b[?1049l",
        "\x1b[?47h",
        "\x1b[?1047l",
        "\x1b[?6h",
        "\x1b[?6l",
        "\x1b[?7l",
        "\x1b[?7h",
        "\x1b[4h",
        "\x1b[4l",
        "\x1b[20h",
        "\x1b[!p",
        "\x1b]8;;http://x\a",
        "\x1b]8;;\a",
        "\x1b]133;A\a",
        "\x1b]4;1;?\a",
        "\x1b[38:2::1:2:3m",
        "\x1b[58;5;3m",
        "\x1b[0m",
        "\x1b[3J",
    };
    const char finals[] = "@ABCDEFGHIJKLMPSTXZ`abcdefghlmnrsu";
    std::mt19937 rng(42);
    TestTerminal t(20, 6, 30);
    for (int step = 0; step < 20000; ++step) {
        const unsigned pick = rng() % 10;
        if (pick < 5) {
            t << fragments[rng() % std::size(fragments)];
        } else if (pick < 9) {
            std::string csi = "\x1b[";
            const int params = int(rng() % 4);
            for (int i = 0; i < params; ++i) {
                if (i)
                    csi += rng() % 4 == 0 ? ':' : ';';
                // One parameter in eight is drawn from 0 to 69999, so some exceed 65535; the rest
                // go up to 29, enough to pass the edges of the 20 by 6 screen the test starts
                // with.
                const unsigned big = rng() % 8;
                csi += std::to_string(big == 0 ? rng() % 70000 : rng() % 30);
            }
            csi += finals[rng() % (sizeof finals - 1)];
            t << csi;
        } else if (rng() % 20 == 0) {
            t.term.resize(1 + int(rng() % 30), 1 + int(rng() % 10));
        }
        if (step % 50 == 0)
            checkInvariants(t.term, step);
        // An ASSERT in checkInvariants() returns from that function alone, so the loop has to look
        // for the failure and stop itself.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    checkInvariants(t.term, -1);
    (void)t.term.bufferText();
    t.term.selectAll();
    EXPECT_TRUE(t.term.selectedText().has_value());
}

// Everything a cell holds in rows [from, end) and the cursor: for comparing two terminals.
std::string fullState(const vt::Terminal& t, vt::AbsRow from)
{
    // A cell becomes its code point, foreground, background and attributes joined by commas, then
    // +mark for each combining code point and @uri for a link, then a blank. An unlinked a with
    // one U+0301 thus begins with 97 and ends in +769. The cursor row is relative to the screen,
    // so it doesn't depend on from.
    std::string out;
    for (vt::AbsRow r = from; r < t.endRow(); r = r + 1) {
        const auto cells = t.rowCells(r);
        for (size_t x = 0; x < cells.size(); ++x) {
            const vt::Cell& c = cells[x];
            out += std::to_string(c.cp) + ',' + std::to_string(c.fg.packed) + ',' + std::to_string(c.bg.packed) + ',' +
                   std::to_string(c.attrs);
            for (char32_t m : t.combiningAt(r, int(x)))
                out += '+' + std::to_string(m);
            if (const auto link = t.hyperlinkAt(r, int(x)))
                out += '@' + link->uri;
            out += ' ';
        }
        out += '\n';
    }
    const vt::CursorState c = t.cursor();
    out += "cursor " + std::to_string(c.screenRow) + ' ' + std::to_string(c.col.value) + " title " + t.title() + '\n';
    return out;
}

TEST(ScreenRobustness, HowReadsAreCutDoesNotChangeTheScreen)
{
    // Whole reads take the fast paths (ASCII runs straight to the cells, CSI parameters read in
    // blocks), a byte at a time fewer of them, and with them off none. The screens must be the same.
    const char* fragments[] = {
        "\u4e2d",
        "\U0001F600",
        "e\u0301",
        "\u00e9",
        "\r\n",
        "\n",
        "\b",
        "\t",
        "\x1b(0",
        "\x1b(B",
        "\x0e",
        "\x0f",
        "\x1b[4h",
        "\x1b[4l",
        "\x1b[?7l",
        "\x1b[?7h",
        "\x1b]8;;http://x\a",
        "\x1b]8;;\a",
        "\x1b]2;t\a",
        "\x1b[38:2::1:2:3m",
        "\x1b[58;5;3m",
        "\x1b[4:3m",
        "\x1b[0m",
        "\x1b[6n",
        "\x1b[1;48;2;10;20;30m",
        "\x1b[38;5;200;48;5;17m",
        "\x1b[3b",
        "\x1b[2@",
        "\x1b[3P",
        "\x1b[K",
        "\x1b[2;9r",
        "\x1b[r",
        "\033M",
        "\xe2\x82",
        "\x7f",
    };
    std::mt19937 rng(11);
    std::string input;
    while (input.size() < 200000) {
        const unsigned pick = rng() % 8;
        if (pick < 3) {
            input += fragments[rng() % std::size(fragments)];
        } else if (pick < 5) {
            // A quarter of the runs may reach 89 characters, enough to wrap twice on the 30-column
            // screen; the others stop at 11. Characters range from 0x20 to 0x7e.
            for (int k = int(rng() % (rng() % 4 == 0 ? 90 : 12)); k > 0; --k)
                input += char(0x20 + rng() % 0x5f);
        } else if (pick < 7) {
            input += "\x1b[" + std::to_string(1 + rng() % 8) + ";" + std::to_string(1 + rng() % 32) + "H";
        } else {
            input += rng() % 2 == 0 ? "\x1b[0;" : "\x1b["; // 0 drops an underline colour (a pen extra) too
            for (int i = int(rng() % 8); i > 0; --i)
                input += std::to_string(rng() % 300) + (rng() % 6 == 0 ? ":" : ";");
            input += "m";
        }
    }
    // The screen is compared every 500 bytes (reads are cut there too) and, at the end, with scrollback.
    auto run = [&input](size_t maxChunk, uint32_t seed, bool fast = true) {
        TestTerminal t(30, 7, 40);
        t.term.setFastPaths(fast);
        std::mt19937 cut(seed);
        std::string states;
        for (size_t at = 0; at < input.size();) {
            // Reads stop here at the latest, so runs with different cuts take their snapshots
            // after the same bytes.
            const size_t checkpoint = std::min(input.size(), at + 500);
            while (at < checkpoint) {
                // A limit of 1 gives one byte at a time; otherwise the length drawn is 1 to
                // maxChunk. With the whole input as the limit, nearly every draw passes the
                // checkpoint, so a read is mostly the full 500 bytes.
                const size_t len = std::min(checkpoint - at, maxChunk == 1 ? 1 : 1 + cut() % maxChunk);
                t << std::string_view(input).substr(at, len);
                at += len;
            }
            states += fullState(t.term, t.term.topVisibleRow());
        }
        std::string replies;
        for (const std::string& r : t.replies)
            replies += r;
        return states + fullState(t.term, t.term.firstRow()) + "replies " + replies;
    };
    // On a mismatch, show where it starts rather than two long dumps.
    auto same = [](const std::string& got, const std::string& want) -> ::testing::AssertionResult {
        if (got == want)
            return ::testing::AssertionSuccess();
        // mismatch() stops at the end of the shorter string, so when one is a prefix of the other,
        // at is its length and both substr() calls below start in range. A difference at 1000
        // shows characters 800 to 1199.
        const size_t at = size_t(std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
        const size_t from = at < 200 ? 0 : at - 200;
        return ::testing::AssertionFailure()
               << "differs at " << at << "\n got: " << got.substr(from, 400) << "\nwant: " << want.substr(from, 400);
    };
    const std::string classic = run(input.size(), 0, false);
    EXPECT_TRUE(same(run(input.size(), 0), classic));
    EXPECT_TRUE(same(run(1, 0), classic));
    EXPECT_TRUE(same(run(100, 1), classic));
    EXPECT_TRUE(same(run(65536, 2), classic));
}

// Mixed text goes to the cells a row at a time; with the fast paths off, one code point at a time.
// Grapheme clusters, marks and wide characters at every column (the edges above all), with pens that
// carry links and underline colours, must leave the same screen either way, however the reads are cut.
TEST(ScreenRobustness, ClustersPrintTheSameARowAtATimeAsOneByOne)
{
    const char* fragments[] = {
        "\u4e2d",
        "\U0001F600",
        "a",
        "7",
        "\u00e9",
        "e\u0301",
        "\u0301",
        "\u0323",
        "\u200d",
        "\ufe0f",
        "\ufe0e",
        "\u20e3",
        "\U0001F3FD",
        "\U0001F1FA",
        "\U0001F1F8",
        "\U0001F468\u200d\U0001F469\u200d\U0001F467",
        "\U0001F44D\U0001F3FD",
        "1\ufe0f\u20e3",
        "\u2764\ufe0f",
        "\u0915\u093f",
        "\u0915\u094d\u0937",
        "\u1100\u1161\u11a8",
        "\uac00\u11a8",
        "\u0600a",
        "\u200b",
        "\u00ad",
        "\r\n",
        "\r",
        "\b",
        "\x1b[C",
        "\x1b[2D",
        "\x1b[?7l",
        "\x1b[?7h",
        "\x1b[?2027l",
        "\x1b[?2027h",
        "\x1b(0q",
        "\x1b(B",
        "\x1b[4h",
        "\x1b[4l",
        "\x1b]8;;http://x\a",
        "\x1b]8;;\a",
        "\x1b[58;5;3m",
        "\x1b[0m",
        "\x1b[31m",
    };
    std::mt19937 rng(27);
    std::string input;
    while (input.size() < 60000) {
        const unsigned pick = rng() % 16;
        if (pick < 14) {
            input += fragments[rng() % std::size(fragments)];
        } else {
            input += "\x1b[" + std::to_string(1 + rng() % 4) + ";" + std::to_string(1 + rng() % 9) + "H";
        }
    }
    // On 9 columns two-cell characters can't fill a row evenly, so one can meet a single free
    // cell; on 2 columns one fills the row; on 1 column none fits.
    for (const int columns : {9, 2, 1}) {
        auto run = [&](size_t maxChunk, uint32_t seed, bool fast) {
            TestTerminal t(columns, 4, 30);
            t.term.setFastPaths(fast);
            std::mt19937 cut(seed);
            std::string states;
            for (size_t at = 0; at < input.size();) {
                const size_t checkpoint = std::min(input.size(), at + 300);
                while (at < checkpoint) {
                    const size_t len = std::min(checkpoint - at, maxChunk == 1 ? 1 : 1 + cut() % maxChunk);
                    t << std::string_view(input).substr(at, len);
                    at += len;
                }
                states += fullState(t.term, t.term.topVisibleRow());
            }
            return states + fullState(t.term, t.term.firstRow());
        };
        const std::string classic = run(input.size(), 0, false);
        // Reads of up to 7 bytes can end inside a character or between the parts of a cluster: the
        // family emoji has 18 bytes, so it spans at least three of them.
        for (const auto& [chunk, seed] : {std::pair<size_t, uint32_t>{input.size(), 0}, {7, 1}, {300, 2}}) {
            const std::string fast = run(chunk, seed, true);
            const size_t at =
                size_t(std::mismatch(fast.begin(), fast.end(), classic.begin(), classic.end()).first - fast.begin());
            EXPECT_TRUE(fast == classic) << columns << " columns, reads of up to " << chunk << ": differs at " << at
                                         << "\n fast: " << fast.substr(at < 200 ? 0 : at - 200, 400)
                                         << "\nclassic: " << classic.substr(at < 200 ? 0 : at - 200, 400);
        }
    }
}

} // namespace
