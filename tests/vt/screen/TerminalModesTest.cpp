/*
 * Switches terminal modes with escape sequences and checks the flags, or what later text does to
 * the screen and cursor, since a flag alone doesn't show that the mode works. Expected cursor
 * pairs are row then column counted from 0, while positions inside the sequences count from 1. The
 * alternate screen tests also follow the saved cursor and the absolute row numbers across a switch
 * and back. Both kinds of reset are checked for what they keep as well as for what they clear.
 */
#include "vt/screen/ScreenTestTerminal.h"

#include <functional>
#include <gtest/gtest.h>

using vt::test::lines;
using vt::test::TestTerminal;

namespace {

TEST(ScreenModes, AutowrapOffOverwritesTheLastColumn)
{
    TestTerminal t(10, 2);
    // With autowrap off the cursor stays on column 9, so j, k and l land there in turn and only l
    // remains.
    t << "\x1b[?7labcdefghijkl";
    EXPECT_EQ(t.screen(), lines({"abcdefghil", ""}));
    EXPECT_EQ(t.cursor(), std::make_pair(0, 9));
    // The carriage return is needed because the cursor is still parked in the last column.
    t << "\x1b[?7h\rabcdefghijkl";
    EXPECT_EQ(t.screen(), lines({"abcdefghij", "kl"}));
}

TEST(ScreenModes, InsertModeShiftsCells)
{
    TestTerminal t(10, 2);
    // X and Y go in at column 1 and push bcd right. After the mode is switched off, Z replaces the
    // b, which by then stands at column 3.
    t << "abcd\x1b[2G\x1b[4hXY";
    EXPECT_EQ(t.screen(), lines({"aXYbcd", ""}));
    EXPECT_TRUE(t.term.modes().insert);
    t << "\x1b[4lZ";
    EXPECT_EQ(t.screen(), lines({"aXYZcd", ""}));
    // cells pushed past the edge are lost
    t << "\x1b[1G\x1b[4h0123456";
    EXPECT_EQ(t.screen(), lines({"0123456aXY", ""}));
}

TEST(ScreenModes, NewlineModeAddsCarriageReturn)
{
    TestTerminal t(10, 3);
    // A bare line feed keeps the column, so cd starts at column 2 under the end of ab.
    t << "ab\ncd";
    EXPECT_EQ(t.screen(), lines({"ab", "  cd", ""}));
    t << "\x1b[20h\nef";
    EXPECT_EQ(t.screen(), lines({"ab", "  cd", "ef"}));
}

TEST(ScreenModes, AltScreen1049SavesCursorAndClears)
{
    TestTerminal t(10, 3);
    t << "main\x1b[?1049h";
    EXPECT_TRUE(t.term.altScreenActive());
    EXPECT_EQ(t.screen(), lines({"", "", ""}));
    t << "\x1b[2;2Halt";
    EXPECT_EQ(t.screen(), lines({"", " alt", ""}));
    t << "\x1b[?1049l";
    EXPECT_FALSE(t.term.altScreenActive());
    EXPECT_EQ(t.screen(), lines({"main", "", ""}));
    // The cursor on the alternate screen ended at row 1, column 4, so it is the row that proves
    // the restore.
    EXPECT_EQ(t.cursor(), std::make_pair(0, 4));
    t << "\x1b[?1049h";
    EXPECT_EQ(t.screen(), lines({"", "", ""})) << "entering again starts blank";
}

// Leaving with 1049 restores the saved cursor even when the main screen is already shown.
TEST(ScreenModes, Leaving1049RestoresTheCursorOnEitherScreen)
{
    struct Case {
        const char* input;
        const char* screen;
        std::pair<int, int> cursor;
    };
    // Each case expects X at row 1, column 2, the position saved first. The second case saves it
    // with ESC 7, showing that 1049 shares that saved cursor. The third enters 1049 twice, and the
    // second entry must not replace the saved position with that of 4;4. An octal escape ends
    // after three digits, so "\0337" is ESC followed by 7.
    const Case cases[] = {
        {"\033[2;3H\033[?1049h\033[?1049l\033[5;1H\033[?1049lX", "\n  X\n\n\n\n", {1, 3}},
        {"\033[2;3H\0337\033[5;1H\033[?1049lX", "\n  X\n\n\n\n", {1, 3}},
        {"\033[2;3H\033[?1049h\033[4;4H\033[?1049h\033[?1049lX", "\n  X\n\n\n\n", {1, 3}},
    };
    for (const Case& c : cases) {
        TestTerminal t(20, 6);
        t << c.input;
        EXPECT_FALSE(t.term.altScreenActive()) << c.input;
        EXPECT_EQ(t.screen(), c.screen) << c.input;
        EXPECT_EQ(t.cursor(), c.cursor) << c.input;
    }
}

TEST(ScreenModes, AltScreen47KeepsContentAnd1047ClearsOnExit)
{
    TestTerminal t(10, 2);
    // The x written before leaving with 47 is still there on the next entry.
    t << "\x1b[?47hx\x1b[?47l\x1b[?47h";
    EXPECT_EQ(t.screen(), lines({"x", ""}));
    // Entering through 1047 a second time must show neither the old x nor the y.
    t << "\x1b[?47l\x1b[?1047hy\x1b[?1047l\x1b[?1047h";
    EXPECT_EQ(t.screen(), lines({"", ""}));
}

TEST(ScreenModes, AltScreenHasNoScrollbackAndKeepsRowNumbers)
{
    TestTerminal t(10, 3);
    for (int i = 0; i < 10; ++i)
        t << "m" << std::to_string(i) << "\r\n";
    // The ten lines leave the cursor on row 10, so the visible top is row 8. The alternate screen
    // takes over this number, and having no history its first row is the same.
    const vt::AbsRow top = t.term.topVisibleRow();
    const std::string mainBuffer = t.term.bufferText();
    t << "\x1b[?1049h";
    EXPECT_EQ(t.term.topVisibleRow(), top);
    EXPECT_EQ(t.term.firstRow(), top);
    for (int i = 0; i < 10; ++i)
        t << "a" << std::to_string(i) << "\r\n";
    EXPECT_EQ(t.term.topVisibleRow(), top) << "scrolling the alternate screen renumbers nothing";
    EXPECT_EQ(t.term.firstRow(), top);
    // Lines scrolled off the top of the alternate screen are discarded, so just the last two and
    // the empty cursor row are left.
    EXPECT_EQ(t.term.bufferText(), "a8\na9\n\n");
    EXPECT_EQ(t.term.cursor().row, top + 2);
    t << "\x1b[?1049l";
    EXPECT_EQ(t.term.bufferText(), mainBuffer);
    EXPECT_EQ(t.term.topVisibleRow(), top);
}

TEST(ScreenModes, DecPrivateModesSetAndReset)
{
    using Get = std::function<bool(const vt::Terminal&)>;
    struct Case {
        int mode;
        Get get;
    };
    // Modes 1000, 1002 and 1003 write to one shared field, so they are compared with a value; the
    // others are plain flags.
    const Case cases[] = {
        {1, [](const vt::Terminal& t) { return t.modes().appCursorKeys; }},
        {5, [](const vt::Terminal& t) { return t.modes().reverseVideo; }},
        {6, [](const vt::Terminal& t) { return t.modes().originMode; }},
        {12, [](const vt::Terminal& t) { return t.modes().cursorBlink; }},
        {1000, [](const vt::Terminal& t) { return t.modes().mouse == vt::MouseTracking::Click; }},
        {1002, [](const vt::Terminal& t) { return t.modes().mouse == vt::MouseTracking::Drag; }},
        {1003, [](const vt::Terminal& t) { return t.modes().mouse == vt::MouseTracking::Any; }},
        {1004, [](const vt::Terminal& t) { return t.modes().focusReporting; }},
        {1006, [](const vt::Terminal& t) { return t.modes().sgrMouse; }},
        {1015, [](const vt::Terminal& t) { return t.modes().urxvtMouse; }},
        {2004, [](const vt::Terminal& t) { return t.modes().bracketedPaste; }},
        {2026, [](const vt::Terminal& t) { return t.modes().synchronizedOutput; }},
    };
    for (const Case& c : cases) {
        // The first check needs the mode to be off on a new terminal. One that starts on, as
        // autowrap does, would fail here and can't join this table.
        TestTerminal t(10, 2);
        const std::string m = std::to_string(c.mode);
        EXPECT_FALSE(c.get(t.term)) << c.mode;
        t << "\x1b[?" + m + "h";
        EXPECT_TRUE(c.get(t.term)) << c.mode;
        t << "\x1b[?" + m + "l";
        EXPECT_FALSE(c.get(t.term)) << c.mode;
    }
}

TEST(ScreenModes, SeveralModesInOneSequence)
{
    TestTerminal t(10, 2);
    // The second sequence leaves out 25, so the cursor must stay hidden while the other two come
    // on.
    t << "\x1b[?1;2004;25l\x1b[?1;2004h";
    EXPECT_TRUE(t.term.modes().appCursorKeys);
    EXPECT_TRUE(t.term.modes().bracketedPaste);
    EXPECT_FALSE(t.term.cursor().visible);
    t << "\x1b[?25h";
    EXPECT_TRUE(t.term.cursor().visible);
}

TEST(ScreenModes, KeypadModes)
{
    TestTerminal t(10, 2);
    t << "\x1b=";
    EXPECT_TRUE(t.term.modes().appKeypad);
    t << "\x1b>";
    EXPECT_FALSE(t.term.modes().appKeypad);
}

TEST(ScreenModes, CursorStyle)
{
    struct Case {
        int ps;
        vt::CursorShape shape;
        bool blinking;
    };
    // Odd numbers blink and even ones are steady, except 0, which means the same as 1.
    const Case cases[] = {
        {0, vt::CursorShape::Block, true},      {1, vt::CursorShape::Block, true},
        {2, vt::CursorShape::Block, false},     {3, vt::CursorShape::Underline, true},
        {4, vt::CursorShape::Underline, false}, {5, vt::CursorShape::Bar, true},
        {6, vt::CursorShape::Bar, false},
    };
    for (const Case& c : cases) {
        TestTerminal t(10, 2);
        // start from a different shape so the case proves a change
        t << (c.shape == vt::CursorShape::Underline ? "\x1b[2 q" : "\x1b[4 q");
        t << "\x1b[" + std::to_string(c.ps) + " q";
        EXPECT_EQ(t.term.cursor().shape, c.shape) << c.ps;
        EXPECT_EQ(t.term.cursor().blinking, c.blinking) << c.ps;
    }
    TestTerminal t(10, 2);
    t << "\x1b[4 q\x1b[99 q";
    EXPECT_EQ(t.term.cursor().shape, vt::CursorShape::Underline) << "an unknown style changes nothing";
}

TEST(ScreenModes, SoftResetKeepsTheScreen)
{
    TestTerminal t(10, 3);
    // Sets insert, origin mode, no autowrap, margins on rows 2 to 3, bold red and a hidden cursor
    // before the soft reset, so that there is something to undo for each check below.
    t << "text\x1b[4h\x1b[?6h\x1b[?7l\x1b[2;3r\x1b[1;31m\x1b[?25l\x1b[!p";
    EXPECT_EQ(t.screen(), lines({"text", "", ""}));
    EXPECT_FALSE(t.term.modes().insert);
    EXPECT_FALSE(t.term.modes().originMode);
    EXPECT_TRUE(t.term.modes().autowrap);
    EXPECT_TRUE(t.term.cursor().visible);
    // A line feed on the last row scrolls the region. With the margins still at 2 to 3, "text"
    // would stay on the first row; with full margins it scrolls away.
    t << "\x1b[3;1H\nX";
    EXPECT_EQ(t.screen(), lines({"", "", "X"})) << "margins are back to the full screen";
    // X was written after the reset without a new colour, so a default foreground shows that the
    // red was dropped.
    EXPECT_EQ(t.cell(2, 0).fg, vt::Color{});
}

TEST(ScreenModes, FullResetClearsScreenAndModes)
{
    TestTerminal t(10, 3);
    // Five lines on a three-row screen push rows into the history, which the reset must keep.
    for (int i = 0; i < 5; ++i)
        t << "h" << std::to_string(i) << "\r\n";
    t << "\x1b]2;title\a\x1b[?1h\x1b[4h\x1b[31m\x1b[?1049h"
         "alt";
    // Written in octal because a hex escape would swallow the c as one more digit.
    t << "\033c";
    EXPECT_FALSE(t.term.altScreenActive());
    EXPECT_EQ(t.screen(), lines({"", "", ""}));
    EXPECT_EQ(t.cursor(), std::make_pair(0, 0));
    EXPECT_FALSE(t.term.modes().appCursorKeys);
    EXPECT_FALSE(t.term.modes().insert);
    t << "X";
    EXPECT_EQ(t.cell(0, 0).fg, vt::Color{});
    EXPECT_LT(t.term.firstRow(), t.term.topVisibleRow()) << "the history stays";
    // The direct call must clear the screen and the modes just as the sequence does.
    TestTerminal u(10, 3);
    u << "abc\x1b[?7l";
    u.term.reset();
    EXPECT_EQ(u.screen(), lines({"", "", ""}));
    EXPECT_TRUE(u.term.modes().autowrap);
}

TEST(ScreenModes, ShiftOutSelectsLineDrawing)
{
    TestTerminal t(10, 2);
    // ESC ) 0 puts line drawing in G1, which 0x0e selects and 0x0f leaves again. ESC ( 0 changes
    // G0 itself until ESC ( B restores it. The same q therefore prints as a letter or as a
    // horizontal line, depending on the set in use.
    t << "\x1b)0q\x0eqx\x0fq\x1b(0lqk\x1b(Bq";
    EXPECT_EQ(t.screen(), lines({"q\u2500\u2502q\u250c\u2500\u2510q", ""}));
}

TEST(ScreenModes, BellCallsTheHook)
{
    TestTerminal t(10, 2);
    // Both bells must be counted and neither may take up a cell.
    t << "a\ab\a";
    EXPECT_EQ(t.bells, 2);
    EXPECT_EQ(t.screen(), lines({"ab", ""}));
}

} // namespace
