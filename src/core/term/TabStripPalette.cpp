#include "core/term/TabStripPalette.h"

#include "core/theme/CyberTheme.h"

#include <algorithm>
#include <cmath>

TabStripPalette::TabStripPalette(const CyberTheme& theme)
    : strip(theme.panel), activeFill(blend(theme.primary, theme.panel, 0.16)),
      activeBorder(pick({theme.primary, theme.secondary, theme.fg}, theme.panel, minOutline)),
      // The current tab's label asks for more than the text minimum: it must read at a glance.
      activeLabel(pick({theme.fg, theme.primary}, activeFill, 7.0)),
      inactiveFill(blend(theme.fg, theme.panel, 0.04)),
      inactiveBorder(pick({theme.hairline, theme.muted, theme.secondary, theme.fg}, theme.panel, minOutline)),
      inactiveLabel(pick({theme.muted, theme.secondary, theme.fg}, inactiveFill, minText)),
      newTabLabel(pick({theme.primary, theme.secondary, theme.fg}, theme.panel, minText)),
      newTabBorder(pick({theme.primary, theme.secondary, theme.fg}, theme.panel, minOutline)),
      glow(std::isnan(theme.glow) ? 0.0 : std::clamp(theme.glow, 0.0, 1.0))
{
}

std::uint32_t TabStripPalette::pick(const QList<std::uint32_t>& candidates, std::uint32_t background, double min)
{
    for (const std::uint32_t c : candidates)
        if (contrast(c, background) >= min)
            return c & 0xFFFFFF;
    QList<std::uint32_t> all = candidates;
    all << 0xFFFFFF << 0x000000;
    std::uint32_t best = all.front();
    double bestRatio = -1;
    for (const std::uint32_t c : std::as_const(all)) {
        const double ratio = contrast(c, background);
        if (ratio > bestRatio) {
            best = c;
            bestRatio = ratio;
        }
    }
    return best & 0xFFFFFF;
}

double TabStripPalette::contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double TabStripPalette::luminance(std::uint32_t colour)
{
    const auto linear = [](std::uint32_t channel) {
        const double c = double(channel & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour >> 16) + 0.7152 * linear(colour >> 8) + 0.0722 * linear(colour);
}

std::uint32_t TabStripPalette::blend(std::uint32_t colour, std::uint32_t background, double alpha)
{
    return CyberTheme::mix(background, colour, alpha);
}
