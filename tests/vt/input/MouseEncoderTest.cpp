// Mouse and focus reports against the bytes xterm sends for them.
#include "vt/input/MouseEncoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using vt::Mods;
using vt::MouseAction;
using vt::MouseButton;
using vt::MouseEncoder;
using vt::MouseEvent;
using vt::MouseFormat;
using vt::MouseTracking;

namespace {

// Builds the expected X10 report: ESC [ M, then one raw byte each for code, column and row, every
// value raised by 32. Callers pass coordinates already 1-based, so an event at cell (9, 4) is
// written legacy(18, 10, 5) and ends in the bytes 50, 42, 37.
std::string legacy(int code, int x, int y)
{
    // A byte tops out at 255, so the largest coordinate that fits is 255 - 32 = 223, which is
    // event cell 222. The rows for cells 222 and 223 sit on either side of that limit.
    return std::string("\x1b[M") + char(32 + code) + char(32 + x) + char(32 + y);
}

// Applied to both sides of a comparison so that a failure message shows control bytes as text. The
// number after \x is decimal: byte 255 comes out as \x255.
std::string printable(const std::string& s)
{
    std::string out;
    // Reading through unsigned char keeps bytes from 0x80 up positive; where plain char is signed,
    // 0xFF would print as -1.
    for (unsigned char c : s) {
        if (c == 0x1b)
            out += "ESC";
        else if (c < 0x20 || c >= 0x7f)
            out += "\\x" + std::to_string(c);
        else
            out += char(c);
    }
    return out;
}

} // namespace

// Runs each row through the three-argument encode(). Expected codes are sums: button, plus
// modifiers, plus 32 for motion. A right drag with shift is 2 + 4 + 32 = 38, and a hover, which
// has no button, is 3 + 32 = 35.
TEST(MouseEncoder, Reports)
{
    struct Case {
        std::string name;
        // Filled in the order action, button, modifiers, x, y. Cells count from 0 here while
        // reports count from 1, so 79, 23 is reported as 80;24.
        MouseEvent event;
        MouseTracking tracking;
        MouseFormat format;
        std::string bytes; // empty: no report
    };
    using A = MouseAction;
    using B = MouseButton;
    // Off stands for MouseTracking::None, which would otherwise share rows with Mods::None and
    // B::None.
    const auto Click = MouseTracking::Click, Drag = MouseTracking::Drag, Any = MouseTracking::Any,
               Off = MouseTracking::None;
    const auto X10 = MouseFormat::X10, Sgr = MouseFormat::Sgr, Urxvt = MouseFormat::Urxvt;
    // Releases depend on the format. SGR keeps the button code and ends in a small m, while X10
    // and urxvt send 3 for whichever button went up, plus modifiers: shift gives 7 in X10, and a
    // plain release in urxvt is 3 + 32 = 35. Cells left of or above the grid are clamped to 0, so
    // -3, -1 reports 1;1. Enum values out of range must yield no report.
    const std::vector<Case> cases{
        // buttons, 1-based coordinates
        {"left press", {A::Press, B::Left, Mods::None, 0, 0}, Click, Sgr, "\x1b[<0;1;1M"},
        {"middle press", {A::Press, B::Middle, Mods::None, 4, 9}, Click, Sgr, "\x1b[<1;5;10M"},
        {"right press", {A::Press, B::Right, Mods::None, 79, 23}, Click, Sgr, "\x1b[<2;80;24M"},
        {"left release sgr", {A::Release, B::Left, Mods::None, 2, 3}, Click, Sgr, "\x1b[<0;3;4m"},
        {"right release sgr", {A::Release, B::Right, Mods::None, 2, 3}, Click, Sgr, "\x1b[<2;3;4m"},
        {"wheel up", {A::Press, B::WheelUp, Mods::None, 0, 0}, Click, Sgr, "\x1b[<64;1;1M"},
        {"wheel down", {A::Press, B::WheelDown, Mods::None, 0, 0}, Click, Sgr, "\x1b[<65;1;1M"},
        {"wheel left", {A::Press, B::WheelLeft, Mods::None, 0, 0}, Click, Sgr, "\x1b[<66;1;1M"},
        {"wheel right", {A::Press, B::WheelRight, Mods::None, 0, 0}, Click, Sgr, "\x1b[<67;1;1M"},
        {"wheel has no release", {A::Release, B::WheelUp, Mods::None, 0, 0}, Any, Sgr, ""},
        {"no button to press", {A::Press, B::None, Mods::None, 0, 0}, Any, Sgr, ""},
        // modifiers: shift 4, alt or meta 8, ctrl 16
        {"shift", {A::Press, B::Left, Mods::Shift, 0, 0}, Click, Sgr, "\x1b[<4;1;1M"},
        {"alt", {A::Press, B::Left, Mods::Alt, 0, 0}, Click, Sgr, "\x1b[<8;1;1M"},
        {"meta", {A::Press, B::Left, Mods::Meta, 0, 0}, Click, Sgr, "\x1b[<8;1;1M"},
        {"ctrl", {A::Press, B::Left, Mods::Ctrl, 0, 0}, Click, Sgr, "\x1b[<16;1;1M"},
        {"all", {A::Press, B::Right, Mods::Shift | Mods::Alt | Mods::Ctrl, 0, 0}, Click, Sgr, "\x1b[<30;1;1M"},
        {"ctrl wheel", {A::Press, B::WheelDown, Mods::Ctrl, 0, 0}, Click, Sgr, "\x1b[<81;1;1M"},
        // which modes report motion
        {"click mode: no drag", {A::Motion, B::Left, Mods::None, 1, 1}, Click, Sgr, ""},
        {"drag mode: drag", {A::Motion, B::Left, Mods::None, 1, 1}, Drag, Sgr, "\x1b[<32;2;2M"},
        {"drag mode: right drag", {A::Motion, B::Right, Mods::Shift, 1, 1}, Drag, Sgr, "\x1b[<38;2;2M"},
        {"drag mode: hover", {A::Motion, B::None, Mods::None, 1, 1}, Drag, Sgr, ""},
        {"any mode: hover", {A::Motion, B::None, Mods::None, 1, 1}, Any, Sgr, "\x1b[<35;2;2M"},
        {"any mode: drag", {A::Motion, B::Middle, Mods::None, 1, 1}, Any, Sgr, "\x1b[<33;2;2M"},
        {"motion with a wheel", {A::Motion, B::WheelUp, Mods::None, 1, 1}, Any, Sgr, ""},
        {"tracking off", {A::Press, B::Left, Mods::None, 0, 0}, Off, Sgr, ""},
        {"tracking off legacy", {A::Press, B::Left, Mods::None, 0, 0}, Off, X10, ""},
        // legacy X10 encoding
        {"legacy press", {A::Press, B::Left, Mods::None, 0, 0}, Click, X10, legacy(0, 1, 1)},
        {"legacy right", {A::Press, B::Right, Mods::Ctrl, 9, 4}, Click, X10, legacy(18, 10, 5)},
        {"legacy release", {A::Release, B::Right, Mods::None, 9, 4}, Click, X10, legacy(3, 10, 5)},
        {"legacy release mods", {A::Release, B::Left, Mods::Shift, 9, 4}, Click, X10, legacy(7, 10, 5)},
        {"legacy wheel", {A::Press, B::WheelUp, Mods::None, 0, 0}, Click, X10, legacy(64, 1, 1)},
        {"legacy drag", {A::Motion, B::Left, Mods::None, 2, 2}, Drag, X10, legacy(32, 3, 3)},
        {"legacy hover", {A::Motion, B::None, Mods::None, 2, 2}, Any, X10, legacy(35, 3, 3)},
        {"legacy largest", {A::Press, B::Left, Mods::None, 222, 222}, Click, X10, legacy(0, 223, 223)},
        {"legacy beyond x", {A::Press, B::Left, Mods::None, 223, 0}, Click, X10, ""},
        {"legacy beyond y", {A::Press, B::Left, Mods::None, 0, 223}, Click, X10, ""},
        {"sgr beyond legacy", {A::Press, B::Left, Mods::None, 499, 299}, Click, Sgr, "\x1b[<0;500;300M"},
        // urxvt 1015: X10's codes and coordinates as decimal numbers, with no limit
        {"urxvt press", {A::Press, B::Left, Mods::None, 10, 5}, Click, Urxvt, "\x1b[32;11;6M"},
        {"urxvt release", {A::Release, B::Right, Mods::None, 10, 5}, Click, Urxvt, "\x1b[35;11;6M"},
        {"urxvt ctrl right", {A::Press, B::Right, Mods::Ctrl, 0, 0}, Click, Urxvt, "\x1b[50;1;1M"},
        {"urxvt wheel", {A::Press, B::WheelDown, Mods::None, 0, 0}, Click, Urxvt, "\x1b[97;1;1M"},
        {"urxvt drag", {A::Motion, B::Left, Mods::None, 2, 2}, Drag, Urxvt, "\x1b[64;3;3M"},
        {"urxvt beyond legacy", {A::Press, B::Left, Mods::None, 299, 249}, Click, Urxvt, "\x1b[32;300;250M"},
        // off the top-left edge while dragging
        {"negative cell", {A::Motion, B::Left, Mods::None, -3, -1}, Drag, Sgr, "\x1b[<32;1;1M"},
        {"negative cell legacy", {A::Motion, B::Left, Mods::None, -3, -1}, Drag, X10, legacy(32, 1, 1)},
        // values outside the enums
        {"bad button", {A::Press, static_cast<MouseButton>(99), Mods::None, 0, 0}, Any, Sgr, ""},
        {"bad action", {static_cast<MouseAction>(99), B::Left, Mods::None, 0, 0}, Any, Sgr, ""},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message; EXPECT_EQ lets the remaining rows run after a
        // mismatch.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printable(MouseEncoder::encode(c.event, c.tracking, c.format)), printable(c.bytes));
    }
}

// Covers the overload that takes Modes and derives tracking and format from it. The settings pile
// up on one object, so the order of the steps matters.
TEST(MouseEncoder, ModesSelectTrackingAndEncoding)
{
    vt::Modes modes;
    const MouseEvent press{MouseAction::Press, MouseButton::Left, Mods::None, 0, 0};
    // Default modes have tracking off, so even a plain press gives an empty string.
    EXPECT_EQ(MouseEncoder::encode(press, modes), "");
    modes.mouse = MouseTracking::Click;
    // With tracking on and neither format flag set, the X10 form is used.
    EXPECT_EQ(MouseEncoder::encode(press, modes), legacy(0, 1, 1));
    modes.urxvtMouse = true;
    EXPECT_EQ(MouseEncoder::encode(press, modes), "\x1b[32;1;1M");
    // urxvtMouse is still set at this point, so the next check shows that SGR wins when both flags
    // are on.
    modes.sgrMouse = true;
    EXPECT_EQ(MouseEncoder::encode(press, modes), "\x1b[<0;1;1M");
}

// encodeFocus() takes nothing but the focus state, so these checks do not cover whether focus
// reporting is switched on.
TEST(MouseEncoder, Focus)
{
    EXPECT_EQ(MouseEncoder::encodeFocus(true), "\x1b[I");
    EXPECT_EQ(MouseEncoder::encodeFocus(false), "\x1b[O");
}
