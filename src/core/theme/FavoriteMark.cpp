#include "core/theme/FavoriteMark.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

double linear(std::uint32_t channel)
{
    const double c = double(channel & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t colour)
{
    return 0.2126 * linear(colour >> 16) + 0.7152 * linear(colour >> 8) + 0.0722 * linear(colour);
}

} // namespace

double FavoriteMark::contrastRatio(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::uint32_t FavoriteMark::color(const CyberTheme& theme, std::uint32_t background)
{
    const std::initializer_list<std::uint32_t> accents{theme.primary, theme.secondary, theme.fg};
    for (std::uint32_t candidate : accents)
        if (contrastRatio(candidate, background) >= minContrast)
            return candidate;
    std::uint32_t best = theme.primary;
    double bestRatio = -1;
    for (std::uint32_t candidate : {theme.primary, theme.secondary, theme.fg, 0xFFFFFFu, 0x000000u}) {
        const double ratio = contrastRatio(candidate, background);
        if (ratio > bestRatio) {
            best = candidate;
            bestRatio = ratio;
        }
    }
    return best;
}

double FavoriteMark::glowOpacity(double themeGlow)
{
    if (std::isnan(themeGlow))
        themeGlow = 0;
    return 0.4 + 0.6 * std::clamp(themeGlow, 0.0, 1.0);
}

QString FavoriteMark::menuTitle(const QString& title, bool favorite)
{
    return favorite ? glyph.toString() + QLatin1Char(' ') + title : title;
}

QString FavoriteMark::toggleTitle(bool favorite)
{
    return favorite ? QStringLiteral("Remove from Favorites") : QStringLiteral("Add to Favorites");
}

QString FavoriteMark::currentItemTitle(Favorites::Kind kind, bool favorite)
{
    const QString noun =
        kind == Favorites::Kind::prompt ? QStringLiteral("Current Prompt Style") : QStringLiteral("Current Theme");
    return favorite ? glyph.toString() + QStringLiteral(" Remove %1 from Favorites").arg(noun)
                    : glyph.toString() + QStringLiteral(" Add %1 to Favorites").arg(noun);
}
