// The favourite mark's colour, glow and titles.
#include "core/theme/FavoriteMark.h"

#include "CodecTestSupport.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Starts from a default theme and sets just the three colours the mark chooses between, in the
// order it tries them.
CyberTheme accents(std::uint32_t primary, std::uint32_t secondary, std::uint32_t fg)
{
    CyberTheme theme;
    theme.primary = primary;
    theme.secondary = secondary;
    theme.fg = fg;
    return theme;
}

} // namespace

// The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminances, so white and black
// give 1.05 / 0.05 = 21 in either argument order, and a colour against itself gives 1.
TEST(FavoriteMark, ContrastRatioFollowsWcag)
{
    EXPECT_DOUBLE_EQ(CyberTheme::contrast(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(CyberTheme::contrast(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(CyberTheme::contrast(0x777777, 0x777777), 1.0);
    // #767676 on white is the classic just-passing grey; #777777 just fails.
    EXPECT_GE(CyberTheme::contrast(0x767676, 0xFFFFFF), 4.5);
    EXPECT_LT(CyberTheme::contrast(0x777777, 0xFFFFFF), 4.5);
}

// The accents are tried first, then the text colour, each needing 4.5:1 against the background;
// when all three fall short, black or white is taken. On 0x777777 black reaches about 4.69 and
// white about 4.48, so black wins. On 0x5A5A5A white has about 6.9 against 3.0 for black.
TEST(FavoriteMark, ColourIsTheFirstReadableAccentElseTheMostContrastingChoice)
{
    struct Case {
        const char* what;
        CyberTheme theme;
        std::uint32_t background;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"accent readable", accents(0x00F0FF, 0xFF2BD6, 0xE8EEF7), 0x04080F, 0x00F0FF},
        {"accent too dark, second accent readable", accents(0x202020, 0xFFFF00, 0xFFFFFF), 0x000000, 0xFFFF00},
        {"only the text readable", accents(0x202020, 0x303030, 0xEEEEEE), 0x000000, 0xEEEEEE},
        // None reaches 4.5:1 on mid grey; black has the most contrast.
        {"none readable", accents(0x808080, 0x909090, 0x707070), 0x777777, 0x000000},
        {"none readable on dark grey", accents(0x404040, 0x505050, 0x606060), 0x5A5A5A, 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexText(FavoriteMark::color(c.theme, c.background)), hexText(c.expected)) << c.what;
}

// The opacity is 0.4 + 0.6 · glow with glow held to 0…1, so 0.5 gives 0.7 and 3 gives 1. NaN needs
// its own handling, as it compares false with both limits and would slip through a plain clamp; it
// counts as no glow.
TEST(FavoriteMark, GlowOpacityGrowsFromPoint4WithTheThemesGlow)
{
    struct Case {
        double glow;
        double expected;
    };
    const Case cases[] = {{0, 0.4}, {0.5, 0.7}, {1, 1.0},
                          {3, 1.0}, {-1, 0.4},  {std::numeric_limits<double>::quiet_NaN(), 0.4}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FavoriteMark::glowOpacity(c.glow), c.expected) << c.glow;
}

// menuTitle puts the glyph only before favourites, while currentItemTitle shows it in both states
// and changes the verb instead. The flag passed in is the present state, so true yields the
// wording for removal.
TEST(FavoriteMark, Titles)
{
    EXPECT_EQ(FavoriteMark::glyph, QStringView(u"\u2726"));
    EXPECT_EQ(FavoriteMark::menuTitle(QStringLiteral("Neon Tokyo"), true), QStringLiteral("\u2726 Neon Tokyo"));
    EXPECT_EQ(FavoriteMark::menuTitle(QStringLiteral("Neon Tokyo"), false), QStringLiteral("Neon Tokyo"));
    EXPECT_EQ(FavoriteMark::toggleTitle(true), QStringLiteral("Remove from Favorites"));
    EXPECT_EQ(FavoriteMark::toggleTitle(false), QStringLiteral("Add to Favorites"));
    EXPECT_EQ(FavoriteMark::currentItemTitle(Favorites::Kind::theme, false),
              QStringLiteral("\u2726 Add Current Theme to Favorites"));
    EXPECT_EQ(FavoriteMark::currentItemTitle(Favorites::Kind::theme, true),
              QStringLiteral("\u2726 Remove Current Theme from Favorites"));
    EXPECT_EQ(FavoriteMark::currentItemTitle(Favorites::Kind::prompt, false),
              QStringLiteral("\u2726 Add Current Prompt Style to Favorites"));
    EXPECT_EQ(FavoriteMark::currentItemTitle(Favorites::Kind::prompt, true),
              QStringLiteral("\u2726 Remove Current Prompt Style from Favorites"));
}
