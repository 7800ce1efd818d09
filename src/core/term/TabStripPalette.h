#pragma once
// The tab strip's colours, taken from the theme: every label and outline is the first suitable theme
// colour that stands out enough (WCAG 2 contrast) against what lies behind it, white or black when none
// does. Colours are 0xRRGGBB. Pure.
#include <QList>
#include <cstdint>

struct CyberTheme;

struct TabStripPalette {
    static constexpr double minText = 4.5;
    static constexpr double minOutline = 3.0;

    std::uint32_t strip = 0;
    std::uint32_t activeFill = 0;
    std::uint32_t activeBorder = 0;
    std::uint32_t activeLabel = 0;
    std::uint32_t inactiveFill = 0;
    std::uint32_t inactiveBorder = 0;
    std::uint32_t inactiveLabel = 0;
    std::uint32_t newTabLabel = 0;
    std::uint32_t newTabBorder = 0;
    double glow = 0; // 0 to 1

    TabStripPalette() = default;
    explicit TabStripPalette(const CyberTheme& theme);
    bool operator==(const TabStripPalette&) const = default;

    // The first candidate with at least `min` contrast on `background`; else the most contrasting of the
    // candidates, white and black (the earlier on a tie).
    static std::uint32_t pick(const QList<std::uint32_t>& candidates, std::uint32_t background, double min);
};
