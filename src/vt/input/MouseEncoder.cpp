/*
 * Turns one mouse event into a report in three stages: the tracking mode and action decide whether
 * it is reported, button, motion and modifiers are added up into one code, and the chosen format
 * writes that code with 1-based coordinates. An empty string means there is nothing to send. No
 * state is kept, so repeated motion within a cell is not filtered here.
 */
#include "vt/input/MouseEncoder.h"

#include <algorithm>

namespace vt {

namespace {

constexpr int kMotionBit = 32;
constexpr int kReleaseCode = 3; // legacy release: which button is not said

// The button number of xterm's report, before modifiers and the motion bit; -1 for none.
int buttonCode(MouseButton b)
{
    switch (b) {
    case MouseButton::Left:
        return 0;
    case MouseButton::Middle:
        return 1;
    case MouseButton::Right:
        return 2;
    case MouseButton::None:
        return 3;
    case MouseButton::WheelUp:
        return 64;
    case MouseButton::WheelDown:
        return 65;
    case MouseButton::WheelLeft:
        return 66;
    case MouseButton::WheelRight:
        return 67;
    }
    return -1;
}

bool isWheel(MouseButton b)
{
    return buttonCode(b) >= 64;
}

int modifierBits(Mods mods)
{
    // These bits differ from the Mods values: Ctrl+Shift is 16 + 4 = 20. Alt and Meta share one
    // bit, so holding both still adds 8.
    int bits = 0;
    if (has(mods, Mods::Shift))
        bits |= 4;
    if (has(mods, Mods::Alt) || has(mods, Mods::Meta))
        bits |= 8;
    if (has(mods, Mods::Ctrl))
        bits |= 16;
    return bits;
}

} // namespace

std::string MouseEncoder::encode(const MouseEvent& ev, MouseTracking tracking, MouseFormat format)
{
    const bool sgr = format == MouseFormat::Sgr;
    if (tracking == MouseTracking::None || buttonCode(ev.button) < 0)
        return {};

    int code = 0;
    switch (ev.action) {
    case MouseAction::Press:
        if (ev.button == MouseButton::None)
            return {};
        code = buttonCode(ev.button);
        break;
    case MouseAction::Release:
        if (ev.button == MouseButton::None || isWheel(ev.button))
            return {};
        // Only SGR names the released button, because its final letter marks the release; the
        // other two formats always end in M and need code 3 to tell it from a press.
        code = sgr ? buttonCode(ev.button) : kReleaseCode;
        break;
    case MouseAction::Motion:
        if (isWheel(ev.button))
            return {};
        if (tracking == MouseTracking::Click)
            return {};
        if (tracking == MouseTracking::Drag && ev.button == MouseButton::None)
            return {};
        // With no button held this is 3 + 32 = 35, so the motion bit keeps it apart from a legacy
        // release.
        code = buttonCode(ev.button) + kMotionBit;
        break;
    default:
        return {};
    }
    code += modifierBits(ev.mods);

    // A pointer dragged off the top or left edge reports the first cell.
    const int x = std::max(ev.column, 0) + 1;
    const int y = std::max(ev.row, 0) + 1;

    if (sgr) {
        return "\x1b[<" + std::to_string(code) + ";" + std::to_string(x) + ";" + std::to_string(y) +
               (ev.action == MouseAction::Release ? 'm' : 'M');
    }
    if (format == MouseFormat::Urxvt)
        return "\x1b[" + std::to_string(32 + code) + ";" + std::to_string(x) + ";" + std::to_string(y) + "M";
    // Each coordinate must fit one byte after adding 32, so an event beyond column or row 223 is
    // dropped rather than wrapped to a wrong cell.
    if (x > kLegacyMaxCoordinate || y > kLegacyMaxCoordinate)
        return {};
    std::string out = "\x1b[M";
    // The largest code, a wheel button with all modifiers, is 67 + 28 = 95, giving byte 127.
    out += char(32 + code);
    out += char(32 + x);
    out += char(32 + y);
    return out;
}

std::string MouseEncoder::encodeFocus(bool focused)
{
    return focused ? "\x1b[I" : "\x1b[O";
}

} // namespace vt
