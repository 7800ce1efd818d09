// G0/G1 designation and the DEC special graphics set (line drawing).
#include "vt/screen/TerminalImpl.h"

namespace vt {

namespace {

// 0x5f..0x7e in DEC special graphics.
constexpr char32_t kDecGraphics[32] = {
    0x00a0, // _ blank
    0x25c6, // ` diamond
    0x2592, // a checkerboard
    0x2409, // b HT
    0x240c, // c FF
    0x240d, // d CR
    0x240a, // e LF
    0x00b0, // f degree
    0x00b1, // g plus/minus
    0x2424, // h NL
    0x240b, // i VT
    0x2518, // j lower right corner
    0x2510, // k upper right corner
    0x250c, // l upper left corner
    0x2514, // m lower left corner
    0x253c, // n crossing lines
    0x23ba, // o scan line 1
    0x23bb, // p scan line 3
    0x2500, // q horizontal line (scan line 5)
    0x23bc, // r scan line 7
    0x23bd, // s scan line 9
    0x251c, // t left tee
    0x2524, // u right tee
    0x2534, // v bottom tee
    0x252c, // w top tee
    0x2502, // x vertical bar
    0x2264, // y less than or equal
    0x2265, // z greater than or equal
    0x03c0, // { pi
    0x2260, // | not equal
    0x00a3, // } pound
    0x00b7, // ~ centred dot
};

} // namespace

void Terminal::Impl::designate(int slot, uint8_t final)
{
    if (slot < 0 || slot > 1)
        return;
    if (final == '0')
        m_charsets[size_t(slot)] = Charset::DecGraphics;
    else if (final == 'B')
        m_charsets[size_t(slot)] = Charset::Ascii;
    // Other national sets are not kept apart from ASCII: showing them as ASCII is the safe choice.
    else
        m_charsets[size_t(slot)] = Charset::Ascii;
}

char32_t Terminal::Impl::mapCharset(char32_t cp) const
{
    if (m_charsets[size_t(m_gl)] == Charset::DecGraphics && cp >= 0x5f && cp <= 0x7e)
        return kDecGraphics[cp - 0x5f];
    return cp;
}

} // namespace vt
