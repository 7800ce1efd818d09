/*
 * Checks how the tab strip's colours are derived from a theme so that labels and outlines stay
 * readable. Contrast and luminance come first, since the choice of a colour rests on them:
 * candidates are tried in order against a background and a minimum ratio, with white or black as
 * the last resort. The palette is then built from hand-made themes and from the catalog's own, and
 * its labels and outlines are measured against the surface they are drawn on.
 */
#include "core/term/TabStripPalette.h"

#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeCatalog.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// The panel colour doubles as the background, so a test sets one dark or light base for both.
// Muted and hairline stay unset unless passed, which leaves them to the theme's own defaults.
CyberTheme themeWith(std::uint32_t panel, std::uint32_t fg, std::uint32_t primary, std::uint32_t secondary, double glow,
                     std::optional<std::uint32_t> muted = std::nullopt,
                     std::optional<std::uint32_t> hairline = std::nullopt)
{
    return CyberTheme({.id = "t",
                       .name = "T",
                       .bg = panel,
                       .panel = panel,
                       .fg = fg,
                       .primary = primary,
                       .secondary = secondary,
                       .glow = glow,
                       .muted = muted,
                       .hairline = hairline});
}

} // namespace

TEST(TabStripPalette, ContrastAndLuminanceFollowWcag)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 = 21,
    // the highest possible value. The order of the arguments must not matter.
    EXPECT_DOUBLE_EQ(CyberTheme::contrast(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(CyberTheme::contrast(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(CyberTheme::contrast(0x123456, 0x123456), 1.0);
    EXPECT_DOUBLE_EQ(CyberTheme::luminance(0xFFFFFF), 1.0);
    EXPECT_DOUBLE_EQ(CyberTheme::luminance(0x000000), 0.0);
    EXPECT_NEAR(CyberTheme::luminance(0xFF0000), 0.2126, 1e-12);
    EXPECT_NEAR(CyberTheme::luminance(0x808080), 0.2158605, 1e-6);
    // 10 / 255 is about 0.039, below the point where sRGB switches to its power curve, so the
    // channel is just divided by 12.92. All three channels are equal and their weights add up to
    // 1.
    EXPECT_NEAR(CyberTheme::luminance(0x0A0A0A), 10.0 / 255.0 / 12.92, 1e-12) << "the linear segment";
}

TEST(TabStripPalette, PickTakesTheFirstThatReachesTheMinimum)
{
    struct Case {
        const char* name;
        QList<std::uint32_t> candidates;
        std::uint32_t background;
        double min;
        std::uint32_t expected;
    };
    // On 0x808080, with a luminance of about 0.216, black reaches 0.266 / 0.05, about 5.3, and
    // white only 1.05 / 0.266, about 3.9, so black wins. The minimum of 30 in the tie row is out
    // of reach, as no ratio exceeds 21.
    const std::vector<Case> cases{
        {"first reaches it", {0xFFFFFF, 0xFFFF00}, 0x000000, 4.5, 0xFFFFFF},
        {"second reaches it", {0x111111, 0xEEEEEE}, 0x000000, 4.5, 0xEEEEEE},
        {"exactly the minimum counts", {0xFFFFFF}, 0xFFFFFF, 1.0, 0xFFFFFF},
        {"none on mid grey: black contrasts more", {0x777777, 0x888888}, 0x808080, 4.5, 0x000000},
        {"none on dark grey: white", {0x333333}, 0x404040, 4.5, 0xFFFFFF},
        {"tie: the earlier", {0x000000}, 0xFFFFFF, 30, 0x000000},
        {"empty list: white or black", {}, 0x101010, 4.5, 0xFFFFFF},
        {"alpha byte ignored", {0xFF00FF00}, 0x000000, 3, 0x00FF00},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TabStripPalette::pick(row.candidates, row.background, row.min), row.expected);
    }
}

TEST(TabStripPalette, BlendRoundsHalvesAwayFromZero)
{
    // Halfway between 0 and 1 is 0.5, which has to round up to 1 in each channel.
    EXPECT_EQ(CyberTheme::mix(0x000000, 0x010101, 0.5), 0x010101u);
    EXPECT_EQ(CyberTheme::mix(0x0000FF, 0xFF0000, 0.16), 0x2900D6u); // 40.8 → 41, 214.2 → 214
    EXPECT_EQ(CyberTheme::mix(0x123456, 0xABCDEF, 1.0), 0xABCDEFu);
    EXPECT_EQ(CyberTheme::mix(0x123456, 0xABCDEF, 0.0), 0x123456u);
}

TEST(TabStripPalette, FromThemeMeetsItsMinimums)
{
    const CyberTheme dark = themeWith(0x101018, 0xE0E0F0, 0x00FFCC, 0xFF00AA, 0.7, 0x8888AA, 0x303040);
    const TabStripPalette p(dark);
    EXPECT_EQ(p.strip, 0x101018u);
    EXPECT_EQ(p.activeFill, CyberTheme::mix(0x101018, 0x00FFCC, 0.16));
    EXPECT_EQ(p.inactiveFill, CyberTheme::mix(0x101018, 0xE0E0F0, 0.04));
    EXPECT_EQ(p.activeBorder, 0x00FFCCu);
    EXPECT_EQ(p.activeLabel, 0xE0E0F0u);
    EXPECT_EQ(p.inactiveBorder, 0x8888AAu) << "the hairline is too faint for an outline: muted";
    EXPECT_EQ(p.inactiveLabel, 0x8888AAu);
    EXPECT_EQ(p.newTabLabel, 0x00FFCCu);
    EXPECT_EQ(p.newTabBorder, 0x00FFCCu);
    EXPECT_DOUBLE_EQ(p.glow, 0.7);

    for (const CyberTheme& theme : ThemeCatalog::originals()) {
        SCOPED_TRACE(theme.id.toStdString());
        const TabStripPalette q(theme);
        struct Need {
            std::uint32_t colour;
            std::uint32_t on;
            double min;
        };
        // White and black pass even below the minimum, because they are what remains when no
        // candidate reaches it. Outlines need 3, labels 4.5, and the active label 7 on its own
        // fill rather than on the strip.
        for (const Need& need : {Need{q.activeBorder, q.strip, 3.0}, Need{q.activeLabel, q.activeFill, 7.0},
                                 Need{q.inactiveBorder, q.strip, 3.0}, Need{q.inactiveLabel, q.inactiveFill, 4.5},
                                 Need{q.newTabLabel, q.strip, 4.5}, Need{q.newTabBorder, q.strip, 3.0}})
            EXPECT_TRUE(CyberTheme::contrast(need.colour, need.on) >= need.min || need.colour == 0xFFFFFF ||
                        need.colour == 0x000000)
                << std::hex << need.colour << " on " << need.on;
    }
}

TEST(TabStripPalette, GlowIsLimitedToZeroToOne)
{
    struct Case {
        double glow;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN fails every ordered comparison, so a bare minimum and maximum can let it through; it has
    // to end up as 0. The infinities go to the nearer limit.
    for (const Case row : {Case{1.8, 1.0}, Case{-0.3, 0.0}, Case{0.0, 0.0}, Case{0.45, 0.45}, Case{1.0, 1.0},
                           Case{nan, 0.0}, Case{inf, 1.0}, Case{-inf, 0.0}}) {
        SCOPED_TRACE(row.glow);
        EXPECT_DOUBLE_EQ(TabStripPalette(themeWith(0, 0xFFFFFF, 0x00FF00, 0xFF00FF, row.glow)).glow, row.expected);
    }
    const TabStripPalette a(themeWith(0, 0xFFFFFF, 0x00FF00, 0xFF00FF, 2));
    // Glows of 2 and 3 both become 1, so the palettes are equal, while 0.5 is kept and makes them
    // differ. Equality therefore compares the limited glow, not the theme's raw value.
    EXPECT_EQ(a, TabStripPalette(themeWith(0, 0xFFFFFF, 0x00FF00, 0xFF00FF, 3)));
    EXPECT_NE(a, TabStripPalette(themeWith(0, 0xFFFFFF, 0x00FF00, 0xFF00FF, 0.5)));
}

TEST(TabStripPalette, ALowContrastThemeFallsBackToWhiteOrBlack)
{
    // Every theme colour is a shade of the panel: nothing reads on it.
    const TabStripPalette p(themeWith(0x808080, 0x858585, 0x7A7A7A, 0x8A8A8A, 0.5, 0x828282, 0x7E7E7E));
    // The two fills are left out: they are blends of theme colours and have no minimum contrast to
    // fall back from.
    for (const std::uint32_t c :
         {p.activeBorder, p.activeLabel, p.inactiveBorder, p.inactiveLabel, p.newTabLabel, p.newTabBorder})
        EXPECT_TRUE(c == 0x000000u || c == 0xFFFFFFu) << std::hex << c;
}
