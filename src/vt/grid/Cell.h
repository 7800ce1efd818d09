#pragma once
// The compact cell. Anything rare (combining marks, hyperlinks, underline colour) lives outside the
// cell in the row's side table and is reached through `extra`.
#include <cstdint>

namespace vt {

// A colour as stored in a cell: default, one of 256 palette entries, or 24-bit RGB.
struct Color {
    enum Kind : uint8_t { Default = 0, Indexed = 1, Rgb = 2 };
    uint32_t packed = 0; // kind in bits 24..31; index in bits 0..7 or RGB in bits 0..23

    static constexpr Color defaultColor() { return Color{}; }
    static constexpr Color indexed(uint8_t i) { return Color{(uint32_t(Indexed) << 24) | i}; }
    static constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b)
    {
        return Color{(uint32_t(Rgb) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b};
    }
    constexpr Kind kind() const { return Kind(packed >> 24); }
    constexpr uint8_t index() const { return uint8_t(packed & 0xff); }
    constexpr uint8_t r() const { return uint8_t(packed >> 16); }
    constexpr uint8_t g() const { return uint8_t(packed >> 8); }
    constexpr uint8_t b() const { return uint8_t(packed); }
    constexpr bool operator==(const Color&) const = default;
};

enum class UnderlineStyle : uint8_t { None = 0, Single = 1, Double = 2, Curly = 3, Dotted = 4, Dashed = 5 };

namespace Attr {
enum : uint16_t {
    Bold = 1 << 0,
    Dim = 1 << 1,
    Italic = 1 << 2,
    Blink = 1 << 3,
    Inverse = 1 << 4,
    Invisible = 1 << 5,
    Strike = 1 << 6,
    Overline = 1 << 7,
    UnderlineShift = 8, // 3 bits: UnderlineStyle
    UnderlineMask = 7 << 8,
    Wide = 1 << 11,      // first half of a double-width character
    Spacer = 1 << 12,    // second half of a double-width character (cp is 0)
    Protected = 1 << 13, // DECSCA: selective erase (DECSED, DECSEL) leaves it
    // bits 14..15 free
};
}

struct Cell {
    char32_t cp = 0;    // 0 means empty (drawn and copied as a space)
    Color fg;           // foreground
    Color bg;           // background
    uint16_t attrs = 0; // Attr bits
    uint16_t extra = 0; // 1-based index into the row's side table; 0 = none

    UnderlineStyle underline() const { return UnderlineStyle((attrs & Attr::UnderlineMask) >> Attr::UnderlineShift); }
    bool wide() const { return attrs & Attr::Wide; }
    bool spacer() const { return attrs & Attr::Spacer; }
    bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 16, "cells must stay compact: 16 bytes");

} // namespace vt
