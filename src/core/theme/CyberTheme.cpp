/*
 * Expands a few base colours into a full theme and answers colour questions about it. The
 * constructor derives what Init leaves out, mostly through mix(); ansi() turns the finished
 * colours into eight normal and eight bright terminal colours, and color() converts a packed value
 * for Qt. luminance() feeds contrast(), by which readable() chooses. The qHash() overloads run the
 * fields through the feed helpers; a field that equality ignores must stay out of them, or equal
 * themes would hash apart.
 */
#include "core/theme/CyberTheme.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
// The one palette entry that follows no theme colour.
constexpr std::uint32_t kPaletteBlue = 0x3D9EFF;

// Order of mixing matters: mixing with the seed this way keeps the hash sensitive to field order.
void feed(size_t& seed, size_t value)
{
    // The added constant makes even a zero value change a zero seed.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// -0.0 and 0.0 compare equal, so they must hash the same.
void feedDouble(size_t& seed, double value)
{
    feed(seed, qHash(value == 0.0 ? 0.0 : value));
}

template <typename T> void feedOptional(size_t& seed, const std::optional<T>& value)
{
    // Presence goes in first, so an absent value and a present zero feed different sequences.
    feed(seed, value ? 1 : 0);
    if (value) {
        if constexpr (std::is_same_v<T, double>)
            feedDouble(seed, *value);
        else
            feed(seed, qHash(*value));
    }
}

} // namespace

// Inside the parentheses the names mean the parameters, so muted does not depend on the order of
// the members. Left out, it is path darkened by 45 %: a channel of 200 becomes 110.
CyberTheme::PromptColors::PromptColors(PromptStyle style, std::uint32_t path, std::uint32_t git, std::uint32_t ok,
                                       std::uint32_t fail, std::optional<std::uint32_t> muted, QString character)
    : style(style), path(path), git(git), ok(ok), fail(fail), muted(muted.value_or(mix(path, kBlack, 0.45))),
      character(std::move(character))
{
}

// A value set in Init wins over its derived form. The derivations read init rather than the
// members, so they work whatever order the members are declared in. isBuiltIn becomes true for
// everything constructed this way.
CyberTheme::CyberTheme(const Init& init)
    : id(init.id), name(init.name), author(init.author), bg(init.bg), panel(init.panel), fg(init.fg),
      primary(init.primary), secondary(init.secondary), ok(init.ok), alert(init.alert), glow(init.glow),
      card(init.card.value_or(mix(init.bg, init.panel, 0.5))), muted(init.muted.value_or(mix(init.fg, init.bg, 0.45))),
      warning(init.warning.value_or(defaultWarning)),
      hairline(init.hairline.value_or(mix(init.bg, init.primary, 0.25))), cursor(init.cursor.value_or(init.primary)),
      selection(init.selection.value_or(init.secondary)), scanlines(init.scanlines),
      // The prompt's muted colour comes from primary and bg, never from the theme's own muted colour.
      prompt(defaultStyle(init.id), init.primary, init.secondary, init.ok, init.alert, mix(init.primary, init.bg, 0.55),
             init.promptChar),
      isBuiltIn(true)
{
}

// Blends each channel on its own; t is the share of b, so 0 gives a and 1 gives b. Neon-tokyo's
// hairline, mix(0x04080F, 0x00F0FF, 0.25), comes to 3, 66 and 75, or 0x03424B.
std::uint32_t CyberTheme::mix(std::uint32_t a, std::uint32_t b, double t)
{
    // A fraction that is no number would make every channel undefined; keep a.
    if (!std::isfinite(t))
        return a & 0xFFFFFF;
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = double((a >> shift) & 0xFF);
        const double cb = double((b >> shift) & 0xFF);
        // (1 - t)·a + t·b, not a + t·(b - a): the two differ in the last bit often enough to change
        // a rounded byte, and the themes' derived colours are fixed by this form.
        const double blended = std::round((1.0 - t) * ca + t * cb);
        // A t outside 0 to 1 can leave the byte range; unclamped, a channel would spill into its
        // neighbour's bits, and converting a negative double to unsigned is undefined.
        out |= std::uint32_t(std::clamp(blended, 0.0, 255.0)) << shift;
    }
    return out;
}

CyberTheme::Palette CyberTheme::ansi() const
{
    Palette palette{};
    // An override counts only with exactly one colour per palette entry; a shorter or longer one
    // is ignored as a whole.
    if (ansiOverride && ansiOverride->size() == palette.size()) {
        std::copy(ansiOverride->begin(), ansiOverride->end(), palette.begin());
        return palette;
    }
    // ANSI order: black, red, green, yellow, blue, magenta, cyan, white. Secondary therefore fills
    // magenta and primary cyan, and black is bg lifted towards white so that it stands out from a
    // dark background.
    const std::array<std::uint32_t, 8> normal{
        mix(bg, kWhite, 0.12), alert, ok, warning, kPaletteBlue, secondary, primary, mix(fg, kBlack, 0.15),
    };
    for (std::size_t i = 0; i < normal.size(); ++i) {
        palette[i] = normal[i];
        // The bright form sits eight entries above its normal one, 30 % nearer white: a channel of
        // 55 becomes 115.
        palette[i + 8] = mix(normal[i], kWhite, 0.3);
    }
    return palette;
}

QColor CyberTheme::color(std::uint32_t hex, double opacity)
{
    // std::clamp() would pass NaN through, since its comparisons all fail. Infinities become
    // opaque here as well, even the negative one.
    if (!std::isfinite(opacity))
        opacity = 1.0;
    return QColor::fromRgbF(float(((hex >> 16) & 0xFF) / 255.0), float(((hex >> 8) & 0xFF) / 255.0),
                            float((hex & 0xFF) / 255.0), float(std::clamp(opacity, 0.0, 1.0)));
}

size_t qHash(const CyberTheme::PromptColors& prompt, size_t seed)
{
    feed(seed, qHash(prompt.style));
    for (std::uint32_t colour : {prompt.path, prompt.git, prompt.ok, prompt.fail, prompt.muted})
        feed(seed, qHash(colour));
    feed(seed, qHash(prompt.character));
    return seed;
}

size_t qHash(const CyberTheme& theme, size_t seed)
{
    feed(seed, qHash(theme.id));
    feed(seed, qHash(theme.name));
    feed(seed, qHash(theme.author));
    for (std::uint32_t colour :
         {theme.bg, theme.panel, theme.fg, theme.primary, theme.secondary, theme.ok, theme.alert})
        feed(seed, qHash(colour));
    feedDouble(seed, theme.glow);
    for (std::uint32_t colour : {theme.card, theme.muted, theme.warning, theme.hairline, theme.cursor, theme.selection})
        feed(seed, qHash(colour));
    feedDouble(seed, theme.scanlines);
    feed(seed, theme.ansiOverride ? 1 : 0);
    if (theme.ansiOverride) {
        // The length marks where the list ends and the prompt's values begin.
        feed(seed, theme.ansiOverride->size());
        for (std::uint32_t colour : *theme.ansiOverride)
            feed(seed, qHash(colour));
    }
    feed(seed, qHash(theme.prompt));
    feedOptional(seed, theme.fontFamily);
    feedOptional(seed, theme.fontSize);
    feed(seed, theme.isBuiltIn ? 1 : 0);
    feedOptional(seed, theme.sourcePath);
    return seed;
}

// Relative luminance as WCAG uses it, 0 for black to 1 for white: each sRGB channel is made
// linear, then weighted by how bright it looks.
double CyberTheme::luminance(std::uint32_t colour)
{
    // Masks the channel itself, so callers may pass a shifted colour with higher bits still set.
    const auto linear = [](std::uint32_t channel) {
        const double c = double(channel & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour >> 16) + 0.7152 * linear(colour >> 8) + 0.0722 * linear(colour);
}

// The WCAG ratio, the same in either argument order: 1 for equal colours, 1.05 / 0.05 = 21 for
// black and white. The 0.05 also keeps the divisor above zero.
double CyberTheme::contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The first candidate to reach min wins even if a later one contrasts more, so the list's order is
// the order of preference. If none does, the strongest among the candidates, white and black is
// returned, which may still fall short of min.
std::uint32_t CyberTheme::readable(const QList<std::uint32_t>& candidates, std::uint32_t background, double min)
{
    for (const std::uint32_t c : candidates)
        if (contrast(c, background) >= min)
            return c & 0xFFFFFF;
    std::uint32_t best = candidates.isEmpty() ? 0xFFFFFF : candidates.front();
    // Below every possible ratio, so the first colour considered always replaces it.
    double bestRatio = -1;
    const auto consider = [&](std::uint32_t c) {
        const double ratio = contrast(c, background);
        // Strictly greater, so on a tie an earlier candidate stays ahead of white and black.
        if (ratio > bestRatio) {
            best = c;
            bestRatio = ratio;
        }
    };
    for (const std::uint32_t c : candidates)
        consider(c);
    consider(0xFFFFFF);
    consider(0x000000);
    return best & 0xFFFFFF;
}
