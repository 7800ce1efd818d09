#pragma once
// Keyboard input to the bytes an xterm sends (its default PC-style keyboard, no modifyOtherKeys).
// Printable characters arrive as text through encodeText(); everything else is a Key.
#include "vt/input/Modifiers.h"
#include "vt/screen/Terminal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

enum class Key : uint8_t {
    Enter,
    Tab,
    Backspace,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Insert,
    Delete,
    PageUp,
    PageDown,
    Begin, // the keypad's 5 without NumLock
    Menu,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    KP0,
    KP1,
    KP2,
    KP3,
    KP4,
    KP5,
    KP6,
    KP7,
    KP8,
    KP9,
    KPEnter,
    KPPlus,
    KPMinus,
    KPMultiply,
    KPDivide,
    KPDecimal,
};

// The terminal modes that change what keys send.
struct KeyModes {
    bool appCursorKeys = false; // DECCKM
    bool appKeypad = false;     // DECKPAM
    bool newline = false;       // LNM: Enter sends CR LF

    static KeyModes from(const Modes& m) { return {m.appCursorKeys, m.appKeypad, m.newline}; }
    bool operator==(const KeyModes&) const = default;
};

class KeyEncoder {
public:
    // Bytes for a special key. Modified cursor keys and F1-F4 use CSI 1;m X, the tilde keys CSI n;m ~,
    // with m = 1 + the modifier bits (shift 1, alt 2, ctrl 4, meta 8). The keypad's character keys
    // send their characters, unmodified, with NumLock on or outside application keypad mode; in that
    // mode, with NumLock off, SS3 m X.
    static std::string encode(Key key, Mods mods, const KeyModes& modes);

    // What the key a terminfo capability names (kcuu1, kf5, kDC, kUP5, ...) sends in these modes, as xterm
    // answers XTGETTCAP; none for a name that is no key.
    static std::optional<std::string> termcapKey(std::string_view name, const KeyModes& modes);

    // Bytes for typed text (UTF-8). Ctrl maps one ASCII character to its C0 control as X11 does
    // (letters, @ [ \ ] ^ _ ` { | } ~, space, 2-8, / and ?); Alt prefixes ESC. Meta (the Super key on
    // Linux) does not change text. Other text passes unchanged.
    static std::string encodeText(std::string_view utf8, Mods mods);
    static std::string encodeText(std::u32string_view text, Mods mods);

    // Pasted text. Bracketed: wrapped in CSI 200~ ... CSI 201~, with ESC and C1 controls removed so
    // the text can neither end the bracket nor carry a sequence. Otherwise LF and CR LF become CR,
    // as if typed.
    static std::string encodePaste(std::string_view text, bool bracketed);
};

} // namespace vt
