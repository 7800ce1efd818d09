/*
 * Pins down the exact colours a CyberTheme works out: channel mixing, the defaults for what an
 * Init leaves open, the sixteen ANSI colours, equality with hashing, and the QColor accessors.
 * Tests of a whole theme start from neonChrome(), build a CyberTheme from it and compare fields
 * through hexText, so a failure shows hex colours instead of decimal numbers. The expected colours
 * of the derivations are literal bytes, not a second calculation, so a changed fraction, mixing
 * target or rounding rule shows up here. Tests that alter a theme for several cases work on a
 * fresh copy, so no case sees the change of the one before.
 */
#include "core/theme/CyberTheme.h"

#include "ThemeTestSupport.h"

#include <QHash>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// The chrome of "neon-tokyo" with every optional colour left to the initialiser.
CyberTheme::Init neonChrome()
{
    // Designated initialisers must follow the order in which Init declares its members, so a new
    // entry goes in its declared place. The id counts too: "neon-sample" gets the fallback prompt
    // style a, whereas a test that sets "matrix" gets b.
    return CyberTheme::Init{
        .id = QStringLiteral("neon-sample"),
        .name = QStringLiteral("Neon Sample"),
        .bg = 0x04080F,
        .panel = 0x0A1220,
        .fg = 0xE8EEF7,
        .primary = 0x00F0FF,
        .secondary = 0xFF2BD6,
        .ok = 0x39FF14,
        .alert = 0xFF3355,
        .glow = 0.6,
        .scanlines = 0,
        .promptChar = QStringLiteral("\u276F"),
        .author = QStringLiteral("Someone"),
    };
}

std::vector<std::string> hexList(const CyberTheme::Palette& palette)
{
    std::vector<std::string> out;
    for (std::uint32_t colour : palette)
        out.push_back(hexText(colour));
    return out;
}

} // namespace

// Each channel is (1 - t)·a + t·b, rounded on its own. Darkening 0x00F0FF with t = 0.45 towards
// black gives 240 · 0.55 = 132 (0x84) and 255 · 0.55 = 140.25, rounded to 140 (0x8C).
TEST(ThemeMix, BlendsEachChannelRoundingHalfAwayFromZero)
{
    struct Case {
        const char* what;
        std::uint32_t a, b;
        double t;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"127.5 rounds up", 0x000000, 0xFFFFFF, 0.5, 0x808080},
        {"t = 0 is a", 0x123456, 0xABCDEF, 0.0, 0x123456},
        {"t = 1 is b", 0x123456, 0xABCDEF, 1.0, 0xABCDEF},
        {"darken to 55 %", 0x00F0FF, 0x000000, 0.45, 0x00848C},
        // (1 - t)·a + t·b and a + t·(b - a) round these to different bytes; the derived prompt
        // colours of these built-ins depend on the first form.
        {"red-alert prompt muted", 0xFF1E1E, 0x0D0000, 0.55, 0x7A0D0D},
        {"holo-glass prompt muted", 0xA5F3FC, 0x0C0E16, 0.55, 0x51757E},
        {"gene-splice prompt muted", 0x3BE37A, 0x04110A, 0.55, 0x1D703C},
        {"high bytes are not colour", 0xFF102030, 0xFF000000, 0.0, 0x102030},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexText(CyberTheme::mix(c.a, c.b, c.t)), hexText(c.expected)) << c.what;
}

// A finite fraction outside 0…1 extrapolates and each channel is then held to 0…255: with t = 2
// the red channel is -16 + 480 = 464, cut to 255, and with t = -1 it is 32 - 240 = -208, raised to
// 0. NaN and infinity give the first colour back, since no byte could be computed from them.
TEST(ThemeMix, FractionsOutsideTheRangeStillGiveAColour)
{
    EXPECT_EQ(hexText(CyberTheme::mix(0x102030, 0xF0F0F0, 2.0)), "#FFFFFF");
    EXPECT_EQ(hexText(CyberTheme::mix(0x102030, 0xF0F0F0, -1.0)), "#000000");
    EXPECT_EQ(hexText(CyberTheme::mix(0x102030, 0xF0F0F0, std::numeric_limits<double>::quiet_NaN())), "#102030");
    EXPECT_EQ(hexText(CyberTheme::mix(0x102030, 0xF0F0F0, std::numeric_limits<double>::infinity())), "#102030");
}

// The expected bytes trace back to the chrome. card is halfway from bg to panel, so its blue is
// (15 + 32) / 2 = 23.5, rounded to 24 (0x18). muted is fg moved 45 % towards bg, hairline is
// primary moved 75 % towards bg, and prompt.muted is primary moved 55 % towards bg: green 240 ·
// 0.45 + 8 · 0.55 = 112.4, or 0x70. cursor and selection repeat primary and secondary, while the
// warning colour comes from none of the given ones.
TEST(CyberTheme, DerivesAbsentColoursAndThePrompt)
{
    const CyberTheme theme(neonChrome());
    struct Case {
        const char* field;
        std::uint32_t actual, expected;
    };
    const Case cases[] = {
        {"card", theme.card, 0x070D18},
        {"muted", theme.muted, 0x81878F},
        {"hairline", theme.hairline, 0x03424B},
        {"warning", theme.warning, 0xF5D90A},
        {"cursor", theme.cursor, 0x00F0FF},
        {"selection", theme.selection, 0xFF2BD6},
        {"prompt.path", theme.prompt.path, 0x00F0FF},
        {"prompt.git", theme.prompt.git, 0xFF2BD6},
        {"prompt.ok", theme.prompt.ok, 0x39FF14},
        {"prompt.fail", theme.prompt.fail, 0xFF3355},
        {"prompt.muted", theme.prompt.muted, 0x02707B},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexText(c.actual), hexText(c.expected)) << c.field;
    EXPECT_EQ(theme.prompt.character, QStringLiteral("\u276F"));
    EXPECT_EQ(theme.prompt.style, PromptStyle::a);
}

// Each optional colour gets its own grey, so a value stored in the wrong field would be noticed.
// prompt.muted must stay 0x02707B although init.muted is given, because it depends on primary and
// bg, which are unchanged.
TEST(CyberTheme, KeepsGivenColoursAndStillDerivesPromptMutedFromPrimary)
{
    CyberTheme::Init init = neonChrome();
    init.card = 0x111111;
    init.muted = 0x222222;
    init.warning = 0x333333;
    init.hairline = 0x444444;
    init.cursor = 0x555555;
    init.selection = 0x666666;
    const CyberTheme theme(init);
    EXPECT_EQ(hexText(theme.card), "#111111");
    EXPECT_EQ(hexText(theme.muted), "#222222");
    EXPECT_EQ(hexText(theme.warning), "#333333");
    EXPECT_EQ(hexText(theme.hairline), "#444444");
    EXPECT_EQ(hexText(theme.cursor), "#555555");
    EXPECT_EQ(hexText(theme.selection), "#666666");
    EXPECT_EQ(hexText(theme.prompt.muted), "#02707B");
    // The prompt follows the main colours, not the given cursor or selection.
    EXPECT_EQ(hexText(theme.prompt.path), "#00F0FF");
    EXPECT_EQ(hexText(theme.prompt.git), "#FF2BD6");
}

TEST(CyberTheme, InitialiserStoresItsArgumentsAndMarksTheThemeBuiltIn)
{
    CyberTheme::Init init = neonChrome();
    init.id = QStringLiteral("matrix");
    init.scanlines = 0.15;
    const CyberTheme theme(init);
    EXPECT_EQ(theme.id, QStringLiteral("matrix"));
    EXPECT_EQ(theme.name, QStringLiteral("Neon Sample"));
    EXPECT_EQ(theme.author, QStringLiteral("Someone"));
    EXPECT_EQ(theme.glow, 0.6);
    EXPECT_EQ(theme.scanlines, 0.15);
    EXPECT_TRUE(theme.isBuiltIn);
    EXPECT_FALSE(theme.ansiOverride.has_value());
    EXPECT_FALSE(theme.fontFamily.has_value());
    EXPECT_FALSE(theme.fontSize.has_value());
    EXPECT_FALSE(theme.sourcePath.has_value());
    EXPECT_EQ(theme.prompt.style, PromptStyle::b);

    // The style lookup compares ids exactly: the capital M makes this an unknown id, which falls
    // back to a.
    init.id = QStringLiteral("Matrix");
    EXPECT_EQ(CyberTheme(init).prompt.style, PromptStyle::a);
}

// Built on its own, PromptColors knows no background, so an absent muted is the path mixed 45 %
// towards black (0x00848C). A whole theme with the same path arrives at 0x02707B instead, because
// there the mix goes towards bg.
TEST(PromptColors, AbsentMutedIsThePathDarkenedTo55Percent)
{
    // The three colours after the path are git, ok and fail. They share one type, so the compiler
    // cannot catch a swap; the distinct values here do.
    const CyberTheme::PromptColors derived(PromptStyle::d, 0x00F0FF, 0x010203, 0x040506, 0x070809, std::nullopt,
                                           QStringLiteral(">"));
    EXPECT_EQ(hexText(derived.muted), "#00848C");
    EXPECT_EQ(derived.style, PromptStyle::d);
    EXPECT_EQ(hexText(derived.git), "#010203");
    EXPECT_EQ(hexText(derived.ok), "#040506");
    EXPECT_EQ(hexText(derived.fail), "#070809");
    EXPECT_EQ(derived.character, QStringLiteral(">"));

    const CyberTheme::PromptColors given(PromptStyle::d, 0x00F0FF, 0, 0, 0, 0xABCDEF, QStringLiteral(">"));
    EXPECT_EQ(hexText(given.muted), "#ABCDEF");
}

// The first row holds the normal colours and the second their bright forms. Black is bg moved 12 %
// towards white and white is fg darkened by 15 %; red, green, yellow, magenta and cyan are alert,
// ok, warning, secondary and primary. Each bright colour is its normal one moved 30 % towards
// white: for red's green channel, 51 · 0.7 + 255 · 0.3 = 112.2, or 0x70.
TEST(ThemePalette, DerivesNormalAndBrightColoursFromTheChrome)
{
    const CyberTheme theme(neonChrome());
    const std::vector<std::string> expected{
        "#22262C", "#FF3355", "#39FF14", "#F5D90A", "#3D9EFF", "#FF2BD6", "#00F0FF", "#C5CAD2",
        "#64676B", "#FF7088", "#74FF5B", "#F8E454", "#77BBFF", "#FF6BE2", "#4DF5FF", "#D6DAE0",
    };
    EXPECT_EQ(hexList(theme.ansi()), expected);
}

// A list of the wrong length is ignored as a whole, never padded or cut: 15 and 17 entries both
// yield the derived palette, as does a list that is present but empty.
TEST(ThemePalette, UsesAnOverrideOnlyWhenItHoldsExactlySixteenEntries)
{
    const CyberTheme plain(neonChrome());
    const CyberTheme::Palette derived = plain.ansi();

    struct Case {
        std::size_t entries;
        bool used;
    };
    const Case cases[] = {{0, false}, {15, false}, {16, true}, {17, false}};
    for (const Case& c : cases) {
        CyberTheme theme = plain;
        std::vector<std::uint32_t> given;
        // Non-zero high bytes too: an override is handed out unchanged.
        for (std::size_t i = 0; i < c.entries; ++i)
            given.push_back(0xAB000000u | std::uint32_t(i * 0x010101));
        theme.ansiOverride = given;
        const CyberTheme::Palette palette = theme.ansi();
        if (c.used)
            EXPECT_TRUE(std::equal(palette.begin(), palette.end(), given.begin())) << c.entries;
        else
            EXPECT_EQ(palette, derived) << c.entries;
    }
}

// Each change touches one field, so a field left out of operator== or qHash fails under its own
// name. Unequal hashes are more than a hash table needs, but they show that the field feeds the
// hash. The empty override checks that a present, empty list differs from an absent one, although
// ansi() treats both alike.
TEST(CyberTheme, EveryFieldTakesPartInEqualityAndHash)
{
    const CyberTheme base(neonChrome());
    using Change = std::function<void(CyberTheme&)>;
    struct Case {
        const char* field;
        Change change;
    };
    const Case cases[] = {
        {"id", [](CyberTheme& t) { t.id = QStringLiteral("other"); }},
        {"name", [](CyberTheme& t) { t.name = QStringLiteral("Other"); }},
        {"author", [](CyberTheme& t) { t.author.clear(); }},
        {"bg", [](CyberTheme& t) { t.bg ^= 1; }},
        {"alert", [](CyberTheme& t) { t.alert ^= 1; }},
        {"glow", [](CyberTheme& t) { t.glow = 0.61; }},
        {"hairline", [](CyberTheme& t) { t.hairline ^= 1; }},
        {"selection", [](CyberTheme& t) { t.selection ^= 1; }},
        {"scanlines", [](CyberTheme& t) { t.scanlines = 0.1; }},
        {"empty override", [](CyberTheme& t) { t.ansiOverride = std::vector<std::uint32_t>{}; }},
        {"prompt style", [](CyberTheme& t) { t.prompt.style = PromptStyle::s; }},
        {"prompt muted", [](CyberTheme& t) { t.prompt.muted ^= 1; }},
        {"prompt character", [](CyberTheme& t) { t.prompt.character = QStringLiteral(">"); }},
        {"font family", [](CyberTheme& t) { t.fontFamily = QStringLiteral("Iosevka"); }},
        {"font size", [](CyberTheme& t) { t.fontSize = 13.0; }},
        {"isBuiltIn", [](CyberTheme& t) { t.isBuiltIn = false; }},
        {"sourcePath", [](CyberTheme& t) { t.sourcePath = QStringLiteral("/tmp/x.quortheme"); }},
    };
    for (const Case& c : cases) {
        CyberTheme changed = base;
        c.change(changed);
        EXPECT_NE(changed, base) << c.field;
        EXPECT_NE(qHash(changed), qHash(base)) << c.field;
        // A second copy with the same change must match the first in value and hash, so neither
        // may depend on which object holds the data.
        CyberTheme again = base;
        c.change(again);
        EXPECT_EQ(changed, again) << c.field;
        EXPECT_EQ(qHash(changed), qHash(again)) << c.field;
    }
}

// 0.0 == -0.0 holds although their bit patterns differ, so a hash taken from the raw bits would
// break the rule that equal themes hash alike.
TEST(CyberTheme, NegativeZeroEffectsEqualAndHashLikeZero)
{
    CyberTheme a(neonChrome());
    a.scanlines = 0.0;
    CyberTheme b = a;
    b.scanlines = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

TEST(ThemeColor, DividesEachByteBy255AndKeepsTheOpacity)
{
    const QColor colour = CyberTheme::color(0x12A4FF, 0.25);
    EXPECT_EQ(colour.red(), 0x12);
    EXPECT_EQ(colour.green(), 0xA4);
    EXPECT_EQ(colour.blue(), 0xFF);
    // QColor keeps its channels as 16-bit integers, so 0.25 does not come back exactly and needs a
    // tolerance; 0 and 1 do, and are compared directly below.
    EXPECT_NEAR(colour.alphaF(), 0.25, 1e-4);
    EXPECT_NEAR(colour.redF(), 0x12 / 255.0, 1e-4);
    EXPECT_EQ(CyberTheme::color(0x000000).alphaF(), 1.0);
    // Out-of-range opacities are held to 0…1 rather than giving an invalid colour.
    EXPECT_EQ(CyberTheme::color(0x000000, 3.0).alphaF(), 1.0);
    EXPECT_EQ(CyberTheme::color(0x000000, -1.0).alphaF(), 0.0);
}

// Some accessors would read the same value as a neighbour or a derived default, so hairline and
// muted get values found nowhere else. lineColor() is the one whose name differs from its field,
// hairline.
TEST(ThemeColor, AccessorsShowTheFieldOfTheSameName)
{
    CyberTheme theme(neonChrome());
    theme.hairline = 0x010203;
    theme.muted = 0x0A0B0C;
    EXPECT_EQ(theme.lineColor(), CyberTheme::color(0x010203));
    EXPECT_EQ(theme.mutedColor(), CyberTheme::color(0x0A0B0C));
    EXPECT_EQ(theme.bgColor(), CyberTheme::color(theme.bg));
    EXPECT_EQ(theme.panelColor(), CyberTheme::color(theme.panel));
    EXPECT_EQ(theme.fgColor(), CyberTheme::color(theme.fg));
    EXPECT_EQ(theme.primaryColor(), CyberTheme::color(theme.primary));
    EXPECT_EQ(theme.secondaryColor(), CyberTheme::color(theme.secondary));
    EXPECT_EQ(theme.okColor(), CyberTheme::color(theme.ok));
    EXPECT_EQ(theme.alertColor(), CyberTheme::color(theme.alert));
    EXPECT_EQ(theme.warningColor(), CyberTheme::color(theme.warning));
    EXPECT_EQ(theme.cardColor(), CyberTheme::color(theme.card));
}
