// SGR: attributes, 16/256/24-bit colours in the ';' and ':' forms, underline styles and colour.
// Truncated or out-of-range colour parameters set nothing and never read past the list.
#include "vt/screen/TerminalImpl.h"

#include <algorithm>
#include <optional>

namespace vt {

namespace {

struct ColorRead {
    std::optional<Color> color;
    int next; // first parameter after the colour
};

inline std::optional<Color> rgbColor(int r, int g, int b)
{
    if (unsigned(r) > 255 || unsigned(g) > 255 || unsigned(b) > 255)
        return std::nullopt;
    return Color::rgb(uint8_t(r), uint8_t(g), uint8_t(b));
}

inline std::optional<Color> indexedColor(int i)
{
    if (unsigned(i) > 255)
        return std::nullopt;
    return Color::indexed(uint8_t(i));
}

// The colour of SGR 38, 48 or 58 at p.values[i].
inline ColorRead readColor(const CsiParams& p, int i)
{
    if (i + 1 < p.count && p.isSub[size_t(i + 1)]) {
        // 38:5:n, 38:2:r:g:b, or 38:2:cs:r:g:b with a colour-space id (often empty: 38:2::r:g:b)
        int end = i + 1;
        while (end < p.count && p.isSub[size_t(end)])
            ++end;
        const int n = end - (i + 1);
        const int kind = p.get(i + 1, -1);
        std::optional<Color> c;
        if (kind == 5 && n >= 2) {
            c = indexedColor(p.get(i + 2, -1));
        } else if (kind == 2 && n >= 5) {
            c = rgbColor(p.get(i + 3, 0), p.get(i + 4, 0), p.get(i + 5, 0));
        } else if (kind == 2 && n == 4) {
            c = rgbColor(p.get(i + 2, 0), p.get(i + 3, 0), p.get(i + 4, 0));
        }
        return {c, end};
    }
    // 38;5;n and 38;2;r;g;b. Both forms are computed and one kept, leaving the compiler free of
    // branches on which: colour-heavy output mixes them unpredictably. An omitted value (kOmitted,
    // -1) is out of range as an index and 0 as a component. Entries past the list may be read (kMax
    // of them always exist) but are never used.
    const int32_t* v = p.values.data();
    const int kind = i + 1 < p.count ? v[i + 1] : -1;
    if (kind != 5 && kind != 2)
        return {std::nullopt, std::min(i + 2, p.count)};
    const bool indexed = kind == 5;
    const int last = i + (indexed ? 2 : 4);
    if (last >= p.count)
        return {std::nullopt, p.count};
    auto at = [v](int k) { return v[std::min(k, CsiParams::kMax - 1)]; };
    const int32_t index = at(i + 2);
    const int32_t r = std::max(index, 0);
    const int32_t g = std::max(at(i + 3), 0);
    const int32_t b = std::max(at(i + 4), 0);
    const bool ok = indexed ? unsigned(index) <= 255 : (unsigned(r) | unsigned(g) | unsigned(b)) <= 255;
    const Color c = indexed ? Color::indexed(uint8_t(index)) : Color::rgb(uint8_t(r), uint8_t(g), uint8_t(b));
    return {ok ? std::optional<Color>(c) : std::nullopt, last + 1};
}

void setUnderline(uint16_t& attrs, UnderlineStyle s)
{
    attrs = uint16_t((attrs & ~Attr::UnderlineMask) | (uint16_t(s) << Attr::UnderlineShift));
}

} // namespace

void Terminal::Impl::selectGraphicRendition(const CsiParams& p)
{
    Pen& pen = m_pen;
    auto resetPen = [&pen] {
        // hyperlinks and DECSCA protection are not renditions
        const uint16_t link = pen.link;
        const uint16_t kept = pen.attrs & Attr::Protected;
        pen = Pen{};
        pen.link = link;
        pen.attrs = kept;
    };
    if (p.count == 0) {
        resetPen();
        return;
    }
    int i = 0;
    while (i < p.count) {
        const int v = std::max(p.values[size_t(i)], 0); // omitted reads as 0
        if (v == 38 || v == 48 || v == 58) {
            const ColorRead c = readColor(p, i);
            if (c.color) {
                // looked up rather than branched on, for the same reason as in readColor()
                static constexpr Color Pen::*kTarget[] = {&Pen::fg, &Pen::bg, &Pen::underlineColor};
                pen.*kTarget[(v - 38) / 10] = *c.color;
                pen.hasUnderlineColor |= v == 58;
            }
            i = c.next;
            continue;
        }
        int next = i + 1;
        while (next < p.count && p.isSub[size_t(next)])
            ++next; // unknown sub-parameters are skipped
        switch (v) {
        case 0:
            resetPen();
            break;
        case 1:
            pen.attrs |= Attr::Bold;
            break;
        case 2:
            pen.attrs |= Attr::Dim;
            break;
        case 3:
            pen.attrs |= Attr::Italic;
            break;
        case 4:
            if (i + 1 < p.count && p.isSub[size_t(i + 1)]) {
                const int s = p.get(i + 1, 1);
                if (s >= 0 && s <= 5)
                    setUnderline(pen.attrs, UnderlineStyle(s));
            } else {
                setUnderline(pen.attrs, UnderlineStyle::Single);
            }
            break;
        case 5:
        case 6:
            pen.attrs |= Attr::Blink;
            break;
        case 7:
            pen.attrs |= Attr::Inverse;
            break;
        case 8:
            pen.attrs |= Attr::Invisible;
            break;
        case 9:
            pen.attrs |= Attr::Strike;
            break;
        case 21:
            setUnderline(pen.attrs, UnderlineStyle::Double);
            break;
        case 22:
            pen.attrs &= uint16_t(~(Attr::Bold | Attr::Dim));
            break;
        case 23:
            pen.attrs &= uint16_t(~Attr::Italic);
            break;
        case 24:
            setUnderline(pen.attrs, UnderlineStyle::None);
            break;
        case 25:
            pen.attrs &= uint16_t(~Attr::Blink);
            break;
        case 27:
            pen.attrs &= uint16_t(~Attr::Inverse);
            break;
        case 28:
            pen.attrs &= uint16_t(~Attr::Invisible);
            break;
        case 29:
            pen.attrs &= uint16_t(~Attr::Strike);
            break;
        case 39:
            pen.fg = Color{};
            break;
        case 49:
            pen.bg = Color{};
            break;
        case 53:
            pen.attrs |= Attr::Overline;
            break;
        case 55:
            pen.attrs &= uint16_t(~Attr::Overline);
            break;
        case 59:
            pen.hasUnderlineColor = false;
            pen.underlineColor = Color{};
            break;
        default:
            if (v >= 30 && v <= 37)
                pen.fg = Color::indexed(uint8_t(v - 30));
            else if (v >= 40 && v <= 47)
                pen.bg = Color::indexed(uint8_t(v - 40));
            else if (v >= 90 && v <= 97)
                pen.fg = Color::indexed(uint8_t(v - 90 + 8));
            else if (v >= 100 && v <= 107)
                pen.bg = Color::indexed(uint8_t(v - 100 + 8));
            break;
        }
        i = next;
    }
}

} // namespace vt
