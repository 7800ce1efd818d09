/*
 * Builds the bytes for three kinds of input: special keys, typed text and pastes. Special keys go
 * through one switch: cursor, editing and function keys are handed to letterKey() or tildeKey(),
 * which turn modifiers into a numeric parameter, while the others get an ESC prefix for Alt. Typed
 * text ends up in the UTF-8 overload of encodeText(), which asks controlOf() what Ctrl does to it.
 * Pastes are decoded and filtered only when bracketed. Nothing is remembered between calls, so the
 * caller passes the current modes each time.
 */
#include "vt/input/KeyEncoder.h"

#include "vt/parser/Utf8.h"

#include <optional>

namespace vt {

namespace {

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kSs3 = "\x1bO";

int modifierParam(Mods mods)
{
    // The mask drops NumLock (16), so NumLock alone still gives 1, which letterKey() and
    // tildeKey() take as unmodified. Ctrl+Shift gives 1 + 5 = 6.
    return 1 + (uint8_t(mods) & 0x0f);
}

// CSI 1;m X when modified, else the unmodified form (CSI X or SS3 X).
std::string letterKey(char final, Mods mods, std::string_view plainIntro)
{
    int m = modifierParam(mods);
    // plainIntro matters only without modifiers: in application cursor mode plain Up is ESC O A,
    // but Ctrl+Up is ESC [ 1 ; 5 A in either mode.
    if (m > 1)
        return std::string(kCsi) + "1;" + std::to_string(m) + final;
    return std::string(plainIntro) + final;
}

// CSI n ~ or CSI n;m ~
std::string tildeKey(int n, Mods mods)
{
    int m = modifierParam(mods);
    std::string s = std::string(kCsi) + std::to_string(n);
    // A parameter of 1 is left out: Delete is ESC [ 3 ~, Shift+Delete is ESC [ 3 ; 2 ~.
    if (m > 1) {
        s += ';';
        s += std::to_string(m);
    }
    s += '~';
    return s;
}

// The X11 control mapping of one ASCII character, as xterm sends it without modifyOtherKeys.
std::optional<char> controlOf(unsigned char c)
{
    // NUL is a real result, so "no mapping" needs the empty optional and cannot be signalled by a
    // zero char.
    if (c == ' ' || c == '2')
        return '\0';
    // Keeping the low five bits folds upper and lower case together: 'C' (0x43) and 'c' (0x63)
    // both give 0x03.
    if (c >= '@' && c <= '~')
        return char(c & 0x1f);
    // '3' gives 0x1b (ESC) and '7' gives 0x1f.
    if (c >= '3' && c <= '7')
        return char(0x1b + (c - '3'));
    if (c == '8' || c == '?')
        return '\x7f';
    if (c == '/')
        return '\x1f';
    return std::nullopt;
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point; 0 when it is not well formed.
size_t decodeUtf8(std::string_view s, size_t i, char32_t& cp)
{
    // The first byte is read unchecked, so i must be below s.size(). cp can hold a partial value
    // after a failure; callers must look at the returned length first.
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    size_t len;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the text
    // fails instead of reading past it.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // min refuses overlong forms: C0 80 would decode to 0, below the 0x80 that two bytes start at.
    // Surrogates and values past U+10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

std::string KeyEncoder::encode(Key key, Mods mods, const KeyModes& modes)
{
    // Keys without a modifier parameter carry Alt as an ESC prefix.
    const std::string altPrefix(has(mods, Mods::Alt) ? kEsc : "");
    const std::string_view cursorIntro = modes.appCursorKeys ? kSs3 : kCsi;

    // Keys sent through letterKey() or tildeKey() already carry Alt in their parameter, so those
    // cases must not add altPrefix as well.
    switch (key) {
    case Key::Enter:
        return altPrefix + (modes.newline ? "\r\n" : "\r");
    case Key::Tab:
        return altPrefix + (has(mods, Mods::Shift) ? std::string(kCsi) + "Z" : "\t");
    case Key::Backspace:
        return altPrefix + (has(mods, Mods::Ctrl) ? "\x08" : "\x7f");
    case Key::Escape:
        return altPrefix + std::string(kEsc);
    case Key::Up:
        return letterKey('A', mods, cursorIntro);
    case Key::Down:
        return letterKey('B', mods, cursorIntro);
    case Key::Right:
        return letterKey('C', mods, cursorIntro);
    case Key::Left:
        return letterKey('D', mods, cursorIntro);
    case Key::Home:
        return letterKey('H', mods, cursorIntro);
    case Key::End:
        return letterKey('F', mods, cursorIntro);
    case Key::Insert:
        return tildeKey(2, mods);
    case Key::Delete:
        return tildeKey(3, mods);
    case Key::PageUp:
        return tildeKey(5, mods);
    case Key::PageDown:
        return tildeKey(6, mods);
    case Key::F1:
        return letterKey('P', mods, kSs3);
    case Key::F2:
        return letterKey('Q', mods, kSs3);
    case Key::F3:
        return letterKey('R', mods, kSs3);
    case Key::F4:
        return letterKey('S', mods, kSs3);
    case Key::F5:
        return tildeKey(15, mods);
    case Key::F6:
        return tildeKey(17, mods);
    case Key::F7:
        return tildeKey(18, mods);
    case Key::F8:
        return tildeKey(19, mods);
    case Key::F9:
        return tildeKey(20, mods);
    case Key::F10:
        return tildeKey(21, mods);
    case Key::F11:
        return tildeKey(23, mods);
    case Key::F12:
        return tildeKey(24, mods);
    case Key::KP0:
    case Key::KP1:
    case Key::KP2:
    case Key::KP3:
    case Key::KP4:
    case Key::KP5:
    case Key::KP6:
    case Key::KP7:
    case Key::KP8:
    case Key::KP9: {
        // Relies on KP0 to KP9 being consecutive in the enum. KP5 gives '5', or ESC O u in
        // application keypad mode.
        int digit = int(key) - int(Key::KP0);
        if (modes.appKeypad)
            return altPrefix + std::string(kSs3) + char('p' + digit);
        return altPrefix + char('0' + digit);
    }
    case Key::KPEnter:
        if (modes.appKeypad)
            return altPrefix + std::string(kSs3) + 'M';
        return altPrefix + (modes.newline ? "\r\n" : "\r");
    case Key::KPPlus:
        return altPrefix + (modes.appKeypad ? std::string(kSs3) + 'k' : "+");
    case Key::KPMinus:
        return altPrefix + (modes.appKeypad ? std::string(kSs3) + 'm' : "-");
    case Key::KPMultiply:
        return altPrefix + (modes.appKeypad ? std::string(kSs3) + 'j' : "*");
    case Key::KPDivide:
        return altPrefix + (modes.appKeypad ? std::string(kSs3) + 'o' : "/");
    case Key::KPDecimal:
        return altPrefix + (modes.appKeypad ? std::string(kSs3) + 'n' : ".");
    }
    return {}; // a value outside the enum sends nothing
}

std::string KeyEncoder::encodeText(std::string_view utf8, Mods mods)
{
    if (utf8.empty())
        return {};
    std::string body;
    if (has(mods, Mods::Alt))
        body += kEsc;
    // Only a single byte can map to a control; longer text, such as one accented letter in UTF-8,
    // passes through even with Ctrl held.
    const std::optional<char> control =
        has(mods, Mods::Ctrl) && utf8.size() == 1 ? controlOf(static_cast<unsigned char>(utf8[0])) : std::nullopt;
    if (control)
        body += *control;
    else
        body += utf8;
    return body;
}

std::string KeyEncoder::encodeText(std::u32string_view text, Mods mods)
{
    std::string utf8;
    for (char32_t cp : text)
        appendUtf8(utf8, cp);
    return encodeText(std::string_view(utf8), mods);
}

std::string KeyEncoder::encodePaste(std::string_view text, bool bracketed)
{
    std::string out;
    // The 12 extra bytes hold the two six-byte bracket markers, so the bracketed form fits without
    // growing.
    out.reserve(text.size() + 12);
    // Pastes run to megabytes on the window's thread: the text between line ends (unbracketed) or plain
    // ASCII without ESC (bracketed) is copied a run at a time.
    if (!bracketed) {
        for (size_t i = 0; i < text.size();) {
            size_t end = i;
            while (end < text.size() && text[end] != '\r' && text[end] != '\n')
                ++end;
            out.append(text.substr(i, end - i));
            if (end == text.size())
                break;
            // For "a\r\nb" the CR is skipped here and the LF, met on the next pass with an empty
            // run, writes the one CR. "\n\n" still gives two.
            if (!(text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n'))
                out += '\r'; // else the LF that follows becomes the CR
            i = end + 1;
        }
        return out;
    }
    out += "\x1b[200~";
    for (size_t i = 0; i < text.size();) {
        size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80 && text[run] != '\x1b')
            ++run;
        // An empty run means the byte at i is ESC or not ASCII, which the decoding below handles.
        if (run > i) {
            out.append(text.substr(i, run - i));
            i = run;
            continue;
        }
        char32_t cp = 0;
        size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            // A stray byte 0x80-0x9F would be a C1 control to a program reading 8-bit controls.
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c < 0x80 || c > 0x9F)
                out += text[i];
            // Moving one byte, not a whole sequence, lets decoding pick up again at the next valid
            // character.
            ++i;
            continue;
        }
        // Dropping ESC alone is enough to break an end marker inside the text: its "[201~" stays
        // as plain characters. U+009B, the one-character CSI, goes with both of its UTF-8 bytes.
        if (cp != 0x1B && !(cp >= 0x80 && cp <= 0x9F))
            out.append(text.substr(i, len));
        i += len;
    }
    out += "\x1b[201~";
    return out;
}

} // namespace vt
