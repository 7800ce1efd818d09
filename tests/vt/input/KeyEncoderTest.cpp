// Keys, typed text and pastes against the bytes xterm sends for them.
#include "vt/input/KeyEncoder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using vt::Key;
using vt::KeyEncoder;
using vt::KeyModes;
using vt::Mods;

namespace {

constexpr KeyModes kNormal{};
// These initialisers are positional, in the order appCursorKeys, appKeypad, newline. All three are
// flags, so a reordering in KeyModes would still compile and quietly change what the cases test.
constexpr KeyModes kAppCursor{true, false, false};
constexpr KeyModes kAppKeypad{false, true, false};
constexpr KeyModes kNewline{false, false, true};

// Turns bytes into visible text so that a failed comparison can be read: 0x1b becomes ESC, and
// other control or non-ASCII bytes become hex, such as \xc3 for 0xc3. Both sides of a comparison
// go through it.
std::string printable(const std::string& s)
{
    std::string out;
    // With a signed char, c >> 4 would be negative for bytes from 0x80 up and index before the
    // digit string.
    for (unsigned char c : s) {
        if (c == 0x1b)
            out += "ESC";
        else if (c < 0x20 || c >= 0x7f)
            out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
        else
            out += char(c);
    }
    return out;
}

} // namespace

TEST(KeyEncoder, SpecialKeys)
{
    struct Case {
        Key key;
        Mods mods;
        KeyModes modes;
        std::string bytes;
    };
    // Where a key takes a modifier parameter it is 1 plus Shift 1, Alt 2, Ctrl 4 and Meta 8: Shift
    // with Ctrl gives 6, all four give 16. Enter and Backspace have no parameter, so Alt is sent
    // as an ESC prefix.
    const Mods S = Mods::Shift, A = Mods::Alt, C = Mods::Ctrl, M = Mods::Meta, N = Mods::None;
    // F1 to F4 are SS3 when plain and switch to CSI 1;m when modified, while F5 to F12 put a
    // number before the tilde that skips 16 and 22. Keypad digits in application mode end in the
    // letter p plus the digit, so 7 ends in w, and a modifier sits between the O and that letter.
    const std::vector<Case> cases{
        // Enter, Tab, Backspace, Escape
        {Key::Enter, N, kNormal, "\r"},
        {Key::Enter, N, kNewline, "\r\n"},
        {Key::Enter, A, kNormal, "\x1b\r"},
        {Key::Enter, S | C, kNormal, "\r"},
        {Key::Tab, N, kNormal, "\t"},
        {Key::Tab, S, kNormal, "\x1b[Z"},
        {Key::Tab, A, kNormal, "\x1b\t"},
        {Key::Backspace, N, kNormal, "\x7f"},
        {Key::Backspace, S, kNormal, "\x7f"},
        {Key::Backspace, C, kNormal, "\x08"},
        {Key::Backspace, A, kNormal, "\x1b\x7f"},
        {Key::Backspace, A | C, kNormal, "\x1b\x08"},
        {Key::Escape, N, kNormal, "\x1b"},
        {Key::Escape, A, kNormal, "\x1b\x1b"},
        // cursor keys: CSI or SS3 unmodified, CSI 1;m X modified in either mode
        {Key::Up, N, kNormal, "\x1b[A"},
        {Key::Down, N, kNormal, "\x1b[B"},
        {Key::Right, N, kNormal, "\x1b[C"},
        {Key::Left, N, kNormal, "\x1b[D"},
        {Key::Home, N, kNormal, "\x1b[H"},
        {Key::End, N, kNormal, "\x1b[F"},
        {Key::Up, N, kAppCursor, "\x1bOA"},
        {Key::Down, N, kAppCursor, "\x1bOB"},
        {Key::Right, N, kAppCursor, "\x1bOC"},
        {Key::Left, N, kAppCursor, "\x1bOD"},
        {Key::Home, N, kAppCursor, "\x1bOH"},
        {Key::End, N, kAppCursor, "\x1bOF"},
        {Key::Up, S, kNormal, "\x1b[1;2A"},
        {Key::Up, A, kAppCursor, "\x1b[1;3A"},
        {Key::Left, S | A, kNormal, "\x1b[1;4D"},
        {Key::Right, C, kNormal, "\x1b[1;5C"},
        {Key::Right, C, kAppCursor, "\x1b[1;5C"},
        {Key::Home, S | C, kNormal, "\x1b[1;6H"},
        {Key::End, A | C, kNormal, "\x1b[1;7F"},
        {Key::Down, S | A | C, kNormal, "\x1b[1;8B"},
        {Key::Up, M, kNormal, "\x1b[1;9A"},
        {Key::Up, S | A | C | M, kNormal, "\x1b[1;16A"},
        // tilde keys, not affected by DECCKM
        {Key::Insert, N, kNormal, "\x1b[2~"},
        {Key::Delete, N, kAppCursor, "\x1b[3~"},
        {Key::PageUp, N, kNormal, "\x1b[5~"},
        {Key::PageDown, N, kNormal, "\x1b[6~"},
        {Key::Delete, C, kNormal, "\x1b[3;5~"},
        {Key::PageUp, S, kNormal, "\x1b[5;2~"},
        {Key::PageDown, A, kNormal, "\x1b[6;3~"},
        // function keys
        {Key::F1, N, kNormal, "\x1bOP"},
        {Key::F2, N, kNormal, "\x1bOQ"},
        {Key::F3, N, kAppCursor, "\x1bOR"},
        {Key::F4, N, kNormal, "\x1bOS"},
        {Key::F1, S, kNormal, "\x1b[1;2P"},
        {Key::F4, C, kNormal, "\x1b[1;5S"},
        {Key::F5, N, kNormal, "\x1b[15~"},
        {Key::F6, N, kNormal, "\x1b[17~"},
        {Key::F7, N, kNormal, "\x1b[18~"},
        {Key::F8, N, kNormal, "\x1b[19~"},
        {Key::F9, N, kNormal, "\x1b[20~"},
        {Key::F10, N, kNormal, "\x1b[21~"},
        {Key::F11, N, kNormal, "\x1b[23~"},
        {Key::F12, N, kNormal, "\x1b[24~"},
        {Key::F5, S, kNormal, "\x1b[15;2~"},
        {Key::F12, A | C, kNormal, "\x1b[24;7~"},
        // keypad: characters in numeric mode, SS3 forms in application mode
        {Key::KP0, N, kNormal, "0"},
        {Key::KP5, N, kNormal, "5"},
        {Key::KP9, N, kNormal, "9"},
        {Key::KPPlus, N, kNormal, "+"},
        {Key::KPMinus, N, kNormal, "-"},
        {Key::KPMultiply, N, kNormal, "*"},
        {Key::KPDivide, N, kNormal, "/"},
        {Key::KPDecimal, N, kNormal, "."},
        {Key::KPEnter, N, kNormal, "\r"},
        {Key::KPEnter, N, kNewline, "\r\n"},
        {Key::KP0, N, kAppKeypad, "\x1bOp"},
        {Key::KP1, N, kAppKeypad, "\x1bOq"},
        {Key::KP9, N, kAppKeypad, "\x1bOy"},
        {Key::KPEnter, N, kAppKeypad, "\x1bOM"},
        {Key::KPPlus, N, kAppKeypad, "\x1bOk"},
        {Key::KPMinus, N, kAppKeypad, "\x1bOm"},
        {Key::KPMultiply, N, kAppKeypad, "\x1bOj"},
        {Key::KPDivide, N, kAppKeypad, "\x1bOo"},
        {Key::KPDecimal, N, kAppKeypad, "\x1bOn"},
        // xterm drops Alt from the keypad's characters and carries it as a parameter in SS3 forms.
        {Key::KP7, A, kNormal, "7"},
        {Key::KP7, A, kAppKeypad, "\x1bO3w"},
        // With NumLock the keypad sends its characters whatever the mode.
        {Key::KP1, Mods::NumLock, kAppKeypad, "1"},
        {Key::KPPlus, Mods::NumLock | A, kAppKeypad, "+"},
        {Key::KPEnter, Mods::NumLock, kAppKeypad, "\r"},
        {Key::Begin, N, kNormal, "\x1b[E"},
        {Key::Menu, N, kNormal, "\x1b[29~"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(KeyEncoder::encode(c.key, c.mods, c.modes)), printable(c.bytes))
            << "key " << int(c.key) << " mods " << int(c.mods) << " appCursor " << c.modes.appCursorKeys
            << " appKeypad " << c.modes.appKeypad << " newline " << c.modes.newline;
    }
}

TEST(KeyEncoder, KeyOutsideTheEnumSendsNothing)
{
    // A cast can produce a Key without an enumerator, so encode() must cope with values it has no
    // entry for, and the result is an empty string.
    EXPECT_EQ(KeyEncoder::encode(static_cast<Key>(250), Mods::None, kNormal), "");
}

TEST(KeyEncoder, ModesFollowTheTerminal)
{
    vt::Modes m;
    m.appCursorKeys = true;
    m.newline = true;
    // appKeypad stays off between two flags that are on, so a mix-up of neighbouring fields in
    // from() shows up.
    EXPECT_EQ(KeyModes::from(m), (KeyModes{true, false, true}));
}

TEST(KeyEncoder, Text)
{
    struct Case {
        std::string text;
        Mods mods;
        // A std::string built from a plain literal stops at its first NUL, so the cases that send
        // byte 0 use the count constructor.
        std::string bytes;
    };
    const Mods A = Mods::Alt, C = Mods::Ctrl, S = Mods::Shift, M = Mods::Meta, N = Mods::None;
    // Ctrl keeps the low five bits of a letter: a is 0x61 and z is 0x7a, giving 0x01 and 0x1a.
    // Digits 3 to 7 give 0x1b to 0x1f in order, with NUL for 2 and 0x7f for 8 at the two ends.
    // Only a single character with a control form is mapped, so ab and an empty text pass
    // unchanged. Alt is applied last, which is why Alt and Ctrl with a yield 0x1b 0x01.
    const std::vector<Case> cases{
        {"a", N, "a"},
        {"A", S, "A"},
        {"\xc3\xa9", N, "\xc3\xa9"},
        {"\xf0\x9f\x98\x80", N, "\xf0\x9f\x98\x80"},
        {"hello", N, "hello"},
        {"", C, ""},
        // Ctrl: letters to C0, either case
        {"a", C, "\x01"},
        {"c", C, "\x03"},
        {"z", C, "\x1a"},
        {"A", C | S, "\x01"},
        // Ctrl: NUL and the punctuation controls
        {" ", C, std::string(1, '\0')},
        {"@", C, std::string(1, '\0')},
        {"2", C, std::string(1, '\0')},
        {"[", C, "\x1b"},
        {"\\", C, "\x1c"},
        {"]", C, "\x1d"},
        {"^", C, "\x1e"},
        {"_", C, "\x1f"},
        {"3", C, "\x1b"},
        {"4", C, "\x1c"},
        {"5", C, "\x1d"},
        {"6", C, "\x1e"},
        {"7", C, "\x1f"},
        {"8", C, "\x7f"},
        {"/", C, "\x1f"},
        {"?", C, "\x7f"},
        {"~", C, "\x1e"},
        // Ctrl on what has no control passes the text
        {"1", C, "1"},
        {"9", C, "9"},
        {"0", C, "0"},
        {"\xc3\xa9", C, "\xc3\xa9"},
        {"ab", C, "ab"},
        {"\x01", C, "\x01"},
        // Alt prefixes ESC; Meta leaves text alone
        {"a", A,
         "\x1b"
         "a"},
        {"a", A | C, "\x1b\x01"},
        {"\xc3\xa9", A, "\x1b\xc3\xa9"},
        {".", A | S, "\x1b."},
        {"a", M, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(printable(KeyEncoder::encodeText(c.text, c.mods)), printable(c.bytes))
            << "text " << printable(c.text) << " mods " << int(c.mods);
    }
}

TEST(KeyEncoder, TextFromCodePoints)
{
    struct Case {
        std::u32string text;
        Mods mods;
        std::string bytes;
    };
    // The two invalid values cannot be written as escapes in a literal, so they are built by a
    // cast. Both come out as EF BF BD, the UTF-8 form of U+FFFD.
    const std::vector<Case> cases{
        {U"a", Mods::None, "a"},
        {U"a", Mods::Ctrl, "\x01"},
        {U"\u00e9\u4e2d\U0001F600", Mods::None, "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
        {U"\u00e9", Mods::Alt, "\x1b\xc3\xa9"},
        // not characters: replaced, never passed as broken UTF-8
        {std::u32string(1, char32_t(0xD800)), Mods::None, "\xef\xbf\xbd"},
        {std::u32string(1, char32_t(0x110000)), Mods::None, "\xef\xbf\xbd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printable(KeyEncoder::encodeText(std::u32string_view(c.text), c.mods)), printable(c.bytes));
}

TEST(KeyEncoder, Paste)
{
    struct Case {
        std::string name;
        std::string text;
        bool bracketed;
        std::string bytes;
    };
    // Unbracketed text turns each line end into one CR, so CR CR LF becomes two: the first stands
    // alone and the pair after it collapses. Bracketed text keeps its line ends but loses ESC and
    // C1 controls, whether C1 comes as two UTF-8 bytes or as a stray byte. The filter must follow
    // sequences, not single bytes: in \xc3\x9b the 0x9b belongs to a character and stays, but in
    // the cut-off \xe2\x80 before an ESC the 0x80 is dropped.
    const std::vector<Case> cases{
        {"plain lines", "a\nb\r\nc\rd", false, "a\rb\rc\rd"},
        {"trailing CR LF", "x\r\n", false, "x\r"},
        {"CR CR LF", "x\r\r\n", false, "x\r\r"},
        {"escape kept unbracketed", "a\x1b[31mb", false, "a\x1b[31mb"},
        {"empty unbracketed", "", false, ""},
        {"bracketed wraps, newlines kept", "a\nb\r\nc", true, "\x1b[200~a\nb\r\nc\x1b[201~"},
        {"empty bracketed", "", true, "\x1b[200~\x1b[201~"},
        {"end bracket cannot be pasted", "x\x1b[201~rm -rf ~\n", true, "\x1b[200~x[201~rm -rf ~\n\x1b[201~"},
        {"C1 CSI as UTF-8 stripped",
         "a\xc2\x9b"
         "201~b",
         true, "\x1b[200~a201~b\x1b[201~"},
        {"every C1 stripped", "\xc2\x80\xc2\x85\xc2\x9f|", true, "\x1b[200~|\x1b[201~"},
        {"stray C1 byte stripped",
         "a\x9b"
         "b\x90"
         "c",
         true, "\x1b[200~abc\x1b[201~"},
        {"neighbours of C1 kept", "\xc2\xa0\xc2\xbf\xc3\x9b\xe2\x80\x9c", true,
         "\x1b[200~\xc2\xa0\xc2\xbf\xc3\x9b\xe2\x80\x9c\x1b[201~"},
        {"C0 other than ESC kept", "\t\x07\x7f", true, "\x1b[200~\t\x07\x7f\x1b[201~"},
        {"invalid UTF-8 outside C1 kept", "\xff\xc3", true, "\x1b[200~\xff\xc3\x1b[201~"},
        {"truncated sequence before ESC",
         "\xe2\x80\x1b"
         "x",
         true, "\x1b[200~\xe2x\x1b[201~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printable(KeyEncoder::encodePaste(c.text, c.bracketed)), printable(c.bytes));
    }
}

TEST(KeyEncoder, BracketedPasteNeverCarriesAnEscapeOrC1)
{
    // Every byte value, and every two-byte pair around the C1 range, in one paste.
    std::string text;
    for (int b = 0; b < 256; ++b)
        text += char(b);
    // The trail range starts one below and ends one above the continuation bytes 0x80 to 0xbf, and
    // the leads surround 0xc2, the lead byte of C1 controls in UTF-8.
    for (int lead = 0xc0; lead <= 0xc3; ++lead)
        for (int trail = 0x7f; trail <= 0xc0; ++trail)
            text += {char(lead), char(trail)};
    std::string out = KeyEncoder::encodePaste(text, true);
    ASSERT_EQ(out.rfind("\x1b[200~", 0), 0u);
    // Must come before the subtractions below: sizes are unsigned and would wrap on a short
    // result. Each marker is 6 bytes, so a minimum of 12 also keeps the two from overlapping.
    ASSERT_GE(out.size(), 12u);
    ASSERT_EQ(out.substr(out.size() - 6), "\x1b[201~");
    std::string body = out.substr(6, out.size() - 12);
    EXPECT_EQ(body.find('\x1b'), std::string::npos);
    for (size_t i = 0; i + 1 < body.size(); ++i) {
        unsigned char c = body[i], next = body[i + 1];
        // Checked on the output, so a pair formed by removing bytes between 0xc2 and a later byte
        // is caught too. A lone 0x80 to 0x9f is not tested, since it may be the tail of a kept
        // character.
        EXPECT_FALSE(c == 0xc2 && next >= 0x80 && next <= 0x9f) << "C1 at " << i;
    }
}
