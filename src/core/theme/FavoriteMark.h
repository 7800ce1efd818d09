#pragma once
// The favourite mark: a glowing "✦" before a theme or prompt-style row, drawn in whichever of the
// current theme's accents stays readable on the row's background.
#include "core/theme/CyberTheme.h"
#include "core/theme/Favorites.h"

#include <QString>
#include <QStringView>
#include <cstdint>

namespace FavoriteMark {

inline constexpr QStringView glyph = u"\u2726";
// The mark on a hovered row that is not a favourite.
inline constexpr double hoverOpacity = 0.35;
// Width and height of the mark's slot, kept also when it is empty so rows stay aligned.
inline constexpr double slotWidth = 16;
inline constexpr double glowRadius = 5;
// WCAG contrast an accent needs against the row background to be used as it is.
inline constexpr double minContrast = 4.5;

// The first of accent, second accent and text with minContrast against the background; else the one
// of those three, white and black with the most contrast (the earlier on a tie).
std::uint32_t color(const CyberTheme& theme, std::uint32_t background);

// Opacity of a favourite's glow: 0.4 for a theme without glow up to 1 at full glow.
double glowOpacity(double themeGlow);

// "✦ " before a favourite's title; other titles unchanged.
QString menuTitle(const QString& title, bool favorite);
QString toggleTitle(bool favorite);
// The menu item that marks the current theme or prompt style.
QString currentItemTitle(Favorites::Kind kind, bool favorite);

} // namespace FavoriteMark
