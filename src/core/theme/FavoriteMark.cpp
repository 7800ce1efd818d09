/*
 * Chooses the colour, glow strength and menu wording of the favourite mark from its arguments
 * alone; it keeps no state and does not read the stored favourites.
 */
#include "core/theme/FavoriteMark.h"

#include <algorithm>
#include <cmath>

std::uint32_t FavoriteMark::color(const CyberTheme& theme, std::uint32_t background)
{
    return CyberTheme::readable({theme.primary, theme.secondary, theme.fg}, background, minContrast);
}

double FavoriteMark::glowOpacity(double themeGlow)
{
    // std::clamp passes NaN through, since both of its comparisons are false, so NaN becomes "no
    // glow" first.
    if (std::isnan(themeGlow))
        themeGlow = 0;
    // A glow of 0.5 gives 0.4 + 0.6 * 0.5 = 0.7.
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
