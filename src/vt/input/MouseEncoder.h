#pragma once
// Mouse and focus reports for the child, as xterm sends them for modes 1000/1002/1003 (which events
// are reported) with the legacy X10 byte encoding, SGR 1006 or urxvt 1015 (how they are written).
#include "vt/input/Modifiers.h"
#include "vt/screen/Terminal.h"

#include <cstdint>
#include <string>

namespace vt {

enum class MouseButton : uint8_t {
    None, // motion with no button held (reported in mode 1003 only)
    Left,
    Middle,
    Right,
    WheelUp,
    WheelDown,
    WheelLeft,
    WheelRight,
};

enum class MouseAction : uint8_t { Press, Release, Motion };

// How a report is written: X10's bytes, SGR's CSI < b;x;y M/m, or urxvt's CSI b+32;x;y M.
enum class MouseFormat : uint8_t { X10, Sgr, Urxvt };

struct MouseEvent {
    MouseAction action = MouseAction::Press;
    MouseButton button = MouseButton::Left; // for Motion: the button held, or None
    Mods mods = Mods::None;                 // shift 4, alt or meta 8, ctrl 16 in the report
    int column = 0;                         // cell, 0-based; reported 1-based
    int row = 0;

    bool operator==(const MouseEvent&) const = default;
};

class MouseEncoder {
public:
    static constexpr int kLegacyMaxCoordinate = 223; // 32 + 223 is the largest byte X10 can carry

    // The report for an event, or empty when the mode does not report it. The view sends Motion only
    // when the pointer enters another cell; wheel buttons have no release.
    static std::string encode(const MouseEvent& event, MouseTracking tracking, MouseFormat format);
    static std::string encode(const MouseEvent& event, const Modes& modes)
    {
        const MouseFormat format = modes.sgrMouse     ? MouseFormat::Sgr
                                   : modes.urxvtMouse ? MouseFormat::Urxvt
                                                      : MouseFormat::X10;
        return encode(event, modes.mouse, format);
    }

    // CSI I on focus in, CSI O on focus out; the caller checks Modes::focusReporting.
    static std::string encodeFocus(bool focused);
};

} // namespace vt
