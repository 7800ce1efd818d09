/*
 * Turns colour text into 8-bit RGB and back, and builds the default 256-colour palette. parse()
 * picks a reader by the prefix of the text: channel() for scaled hex, intensity() for fractions
 * looked up in a table, hashColor() for '#', and the name table for the rest. A bad field anywhere
 * makes the whole colour fail, so callers get a full colour or nothing. The only state is the
 * palette, built once and then constant.
 */
#include "vt/screen/ColorText.h"

#include "vt/screen/ColorNames.h"

#include <algorithm>
#include <cmath>

namespace vt::ColorText {

namespace {

// Gives -1 for anything that is not a hex digit, which is how the callers also reject stray
// slashes, signs and spaces.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A channel of 1..4 hex digits as XParseColor reads "rgb:" (scaled to 16 bits), kept to 8 bits as xterm
// keeps it.
std::optional<uint8_t> channel(std::string_view s)
{
    if (s.empty() || s.size() > 4)
        return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        v = v * 16 + uint32_t(d);
    }
    // The largest value this many digits can hold, so the fullest field reaches ffff whatever its
    // length. "8" gives 8 * 65535 / 15 = 0x8888, kept as 0x88. With four digits the product is at
    // most 0xffff * 0xffff, which still fits 32 bits; a longer field would overflow it.
    const uint32_t max = (1u << (4 * s.size())) - 1;
    return uint8_t((v * 0xffff / max) >> 8);
}

// Splits "a/b/c" into its three fields.
bool threeFields(std::string_view spec, std::string_view out[3])
{
    for (int i = 0; i < 2; ++i) {
        const size_t slash = spec.find('/');
        if (slash == std::string_view::npos)
            return false;
        out[i] = spec.substr(0, slash);
        spec.remove_prefix(slash + 1);
    }
    // The last field takes all that remains, further slashes included; "1/2/3/4" leaves "3/4"
    // here, which the field readers then refuse.
    out[2] = spec;
    return true;
}

// "#" with 1..4 hex digits per channel: the digits are the top bits of a 16-bit value (#fff is f000).
std::optional<Terminal::Rgb> hashColor(std::string_view digits)
{
    if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12)
        return std::nullopt;
    const size_t n = digits.size() / 3;
    uint8_t c[3];
    for (size_t i = 0; i < 3; ++i) {
        uint32_t v = 0;
        for (char ch : digits.substr(i * n, n)) {
            const int d = hexDigit(ch);
            if (d < 0)
                return std::nullopt;
            v = v * 16 + uint32_t(d);
        }
        // Shifts the digits to the top of 16 bits without scaling, unlike channel(): "#123456789"
        // has n = 3, so red is 0x123 << 4 = 0x1230, kept as 0x12.
        c[i] = uint8_t((v << (16 - 4 * n)) >> 8);
    }
    return Terminal::Rgb{c[0], c[1], c[2]};
}

// A device-independent intensity 0..1 to the device value X gives it with its default screen data
// (sampled from X at every 1/64, per channel; linear between the samples).
// clang-format off
constexpr uint8_t kIntensity[3][65] = {
    {0, 49, 65, 77, 86, 94, 101, 107, 112, 118, 123, 127, 132, 136, 140, 144, 147, 151, 154, 157, 161, 164, 167, 170, 172, 175, 178, 181, 183, 186, 188, 191, 193, 196, 198, 200, 202, 205, 207, 209, 211, 213, 215, 217, 219, 221, 223, 225, 227, 229, 231, 233, 234, 236, 238, 240, 241, 243, 245, 247, 248, 250, 252, 253, 255},
    {0, 50, 64, 75, 83, 90, 97, 102, 108, 113, 117, 122, 126, 130, 134, 137, 141, 144, 148, 151, 154, 157, 160, 163, 166, 169, 171, 174, 177, 179, 182, 184, 187, 189, 192, 194, 196, 199, 201, 203, 205, 208, 210, 212, 214, 216, 218, 221, 223, 225, 227, 229, 231, 233, 235, 237, 239, 241, 243, 245, 247, 249, 251, 253, 255},
    {0, 49, 64, 75, 83, 91, 97, 103, 108, 113, 118, 122, 127, 131, 134, 138, 142, 145, 148, 152, 155, 158, 161, 164, 167, 169, 172, 175, 177, 180, 182, 185, 187, 190, 192, 195, 197, 199, 202, 204, 206, 208, 210, 213, 215, 217, 219, 221, 223, 225, 227, 229, 231, 233, 235, 237, 239, 241, 243, 245, 247, 249, 251, 253, 255}
};
// clang-format on

std::optional<uint8_t> intensity(std::string_view s, int channelIndex)
{
    // A decimal number 0..1: digits with at most one '.', nothing else.
    if (s.empty() || s.size() > 16)
        return std::nullopt;
    // While scale is 0 no point has been seen and digits build the whole part; after it, scale is
    // the weight of the latest decimal place. A second '.' therefore matches neither branch and
    // fails.
    double v = 0, scale = 0;
    for (char c : s) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            if (scale == 0) {
                v = v * 10 + (c - '0');
            } else {
                scale /= 10;
                v += (c - '0') * scale;
            }
        } else {
            return std::nullopt;
        }
    }
    if (v > 1)
        return std::nullopt;
    const double at = v * 64;
    // Capped at 63 so that the neighbour at lo + 1 exists: an intensity of 1 gives at = 64, lo =
    // 63, t = 1 and so the last sample, 255. An intensity of 0.5 falls exactly on sample 32: 193
    // for red, 187 for green and blue.
    const int lo = std::min(int(at), 63);
    const double t = at - lo;
    const uint8_t* table = kIntensity[channelIndex];
    return uint8_t(std::lround(table[lo] + (table[lo + 1] - table[lo]) * t));
}

} // namespace

std::optional<Terminal::Rgb> parse(std::string_view spec)
{
    std::string_view fields[3];
    if (spec.starts_with("rgb:")) {
        if (!threeFields(spec.substr(4), fields))
            return std::nullopt;
        const auto r = channel(fields[0]), g = channel(fields[1]), b = channel(fields[2]);
        if (!r || !g || !b)
            return std::nullopt;
        return Terminal::Rgb{*r, *g, *b};
    }
    if (spec.starts_with("rgbi:")) {
        if (!threeFields(spec.substr(5), fields))
            return std::nullopt;
        const auto r = intensity(fields[0], 0), g = intensity(fields[1], 1), b = intensity(fields[2], 2);
        if (!r || !g || !b)
            return std::nullopt;
        return Terminal::Rgb{*r, *g, *b};
    }
    if (spec.starts_with('#'))
        return hashColor(spec.substr(1));
    // Prefixes are matched in lower case only, so "RGB:..." ends up here as a name too.
    return ColorNames::find(spec);
}

// parse() reads the result back to the same colour, since the top byte of each doubled channel is
// the original value.
std::string format(Terminal::Rgb c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s = "rgb:";
    const uint8_t channels[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            s += '/';
        // 8 bits widen to 16 by repetition: ff -> ffff
        for (int k = 0; k < 2; ++k) {
            s += kHex[channels[i] >> 4];
            s += kHex[channels[i] & 15];
        }
    }
    return s;
}

const std::array<Terminal::Rgb, 256>& xtermPalette()
{
    // Built on the first call and shared from then on; the reference stays valid while the program
    // runs.
    static const std::array<Terminal::Rgb, 256> palette = [] {
        std::array<Terminal::Rgb, 256> p{};
        const Terminal::Rgb base[16] = {
            {0x00, 0x00, 0x00}, {0xcd, 0x00, 0x00}, {0x00, 0xcd, 0x00}, {0xcd, 0xcd, 0x00},
            {0x00, 0x00, 0xee}, {0xcd, 0x00, 0xcd}, {0x00, 0xcd, 0xcd}, {0xe5, 0xe5, 0xe5},
            {0x7f, 0x7f, 0x7f}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
            {0x5c, 0x5c, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff},
        };
        for (int i = 0; i < 16; ++i)
            p[size_t(i)] = base[i];
        const uint8_t level[6] = {0, 95, 135, 175, 215, 255};
        // Red changes slowest and blue fastest: index 196 is i = 180, giving levels 5, 0, 0 and so
        // {255, 0, 0}.
        for (int i = 0; i < 216; ++i)
            p[size_t(16 + i)] = {level[i / 36], level[(i / 6) % 6], level[i % 6]};
        for (int i = 0; i < 24; ++i) {
            // Runs from 8 to 238, so the ramp repeats neither black nor white.
            const uint8_t v = uint8_t(8 + 10 * i);
            p[size_t(232 + i)] = {v, v, v};
        }
        return p;
    }();
    return palette;
}

} // namespace vt::ColorText
