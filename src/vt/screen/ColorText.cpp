#include "vt/screen/ColorText.h"

namespace vt::ColorText {

namespace {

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

// A channel of 1..4 hex digits scaled to 0..255.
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
    const uint32_t max = (1u << (4 * s.size())) - 1;
    return uint8_t((v * 255 + max / 2) / max);
}

} // namespace

std::optional<Terminal::Rgb> parse(std::string_view spec)
{
    if (spec.starts_with("rgb:")) {
        spec.remove_prefix(4);
        const size_t a = spec.find('/');
        if (a == std::string_view::npos)
            return std::nullopt;
        const size_t b = spec.find('/', a + 1);
        if (b == std::string_view::npos)
            return std::nullopt;
        const auto r = channel(spec.substr(0, a));
        const auto g = channel(spec.substr(a + 1, b - a - 1));
        const auto bl = channel(spec.substr(b + 1));
        if (!r || !g || !bl)
            return std::nullopt;
        return Terminal::Rgb{*r, *g, *bl};
    }
    if (spec.starts_with('#') && (spec.size() == 4 || spec.size() == 7)) {
        const size_t n = (spec.size() - 1) / 3;
        const auto r = channel(spec.substr(1, n));
        const auto g = channel(spec.substr(1 + n, n));
        const auto b = channel(spec.substr(1 + 2 * n, n));
        if (!r || !g || !b)
            return std::nullopt;
        return Terminal::Rgb{*r, *g, *b};
    }
    return std::nullopt;
}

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
        for (int i = 0; i < 216; ++i)
            p[size_t(16 + i)] = {level[i / 36], level[(i / 6) % 6], level[i % 6]};
        for (int i = 0; i < 24; ++i) {
            const uint8_t v = uint8_t(8 + 10 * i);
            p[size_t(232 + i)] = {v, v, v};
        }
        return p;
    }();
    return palette;
}

} // namespace vt::ColorText
