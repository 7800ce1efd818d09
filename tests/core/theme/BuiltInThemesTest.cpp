/*
 * Pins the built-in themes: their ids and order, the exact values of chosen rows, and the rules by
 * which the remaining colours are derived. The list comes from make and in places from the
 * catalog, which must hold the same themes in the same order. Several checks reach a theme by its
 * fixed position, so inserting or moving one breaks them together with the order test. Most
 * colours are compared as hex text, which makes a failure readable.
 */
#include "core/theme/BuiltInThemes.h"

#include "ThemeTestSupport.h"
#include "core/theme/ThemeCatalog.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

TEST(BuiltInThemes, FortyDistinctIdsInShippingOrder)
{
    const QStringList expected{
        "neon-tokyo",
        "matrix",
        "blade-runner",
        "synthwave",
        "ghost-shell",
        "red-alert",
        "ice-breaker",
        "toxic",
        "chrome-samurai",
        "void-violet",
        "cyber-sakura",
        "neon-noir",
        "tron-grid",
        "outrun-sunset",
        "holo-glass",
        "biohazard",
        "deep-net",
        "kuro-gold",
        "arasaka",
        "static",
        "kabukicho-rain",
        "afterhours-ramen",
        "hologram-billboard",
        "monorail-midnight",
        "lotus-district",
        "militech-steel",
        "clean-room-7",
        "gene-splice",
        "compliance-floor",
        "amber-phosphor",
        "bbs-2400",
        "payphone-phreak",
        "floppy-underground",
        "datamosh",
        "dead-pixel",
        "chromatic-split",
        "carrier-lost",
        "rust-belt-badlands",
        "neural-bloom",
        "coolant-leak",
    };
    QStringList ids;
    for (const CyberTheme& theme : BuiltInThemes::make())
        ids << theme.id;
    EXPECT_EQ(ids, expected);
    // The set drops duplicates, so a size of 40 shows that no id occurs twice.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 40);
    EXPECT_EQ(ThemeCatalog::originals(), BuiltInThemes::make());
}

TEST(BuiltInThemes, RowsCarryTheirShippedValues)
{
    struct Case {
        int index;
        const char* id;
        const char* name;
        std::uint32_t bg, panel, fg, primary, secondary, ok, alert, warning;
        double glow, scanlines;
        char32_t promptChar;
        PromptStyle::Case style;
    };
    const Case cases[] = {
        {0, "neon-tokyo", "Neon Tokyo", 0x04080F, 0x0A1220, 0xE8EEF7, 0x00F0FF, 0xFF2BD6, 0x39FF14, 0xFF3355, 0xF5D90A,
         0.6, 0, 0x276F, PromptStyle::a},
        {1, "matrix", "Green Rain", 0x000800, 0x001A05, 0xB6FFB0, 0x00FF41, 0x008F11, 0x00FF41, 0xFF3355, 0xF5D90A, 0.7,
         0.15, 0x203A, PromptStyle::b},
        {5, "red-alert", "Red Siren", 0x0D0000, 0x1F0303, 0xFFD6D6, 0xFF1E1E, 0xFF9500, 0x3DFF7A, 0xFF1E1E, 0xF5D90A,
         0.7, 0, 0x00BB, PromptStyle::c},
        {11, "neon-noir", "Neon Noir", 0x050505, 0x101010, 0xD9D9D9, 0xF2F2F2, 0xFF1A2D, 0xBFBFBF, 0xFF1A2D, 0x8C8C8C,
         0.35, 0.08, 0x258C, PromptStyle::b},
        {18, "arasaka", "Arasaka", 0x0A0203, 0x180507, 0xFFF5F5, 0xE0101E, 0xFFFFFF, 0xDADADA, 0xFF2A36, 0xFFB3B8, 0.45,
         0, 0x25B2, PromptStyle::c},
        {19, "static", "Static", 0x0C0F0D, 0x161A17, 0xD8E5DC, 0xB9C9BE, 0x8FE3A6, 0x8FE3A6, 0xE07A7A, 0xD9D2A0, 0.25,
         0.25, 0x2592, PromptStyle::b},
        {26, "clean-room-7", "Clean Room 7", 0x0D1117, 0x1B1F25, 0xF0F6FC, 0x00B4D8, 0x90E0EF, 0x4ADE80, 0xFF6B6B,
         0xF5D76E, 0.35, 0, 0x203A, PromptStyle::d},
        {30, "bbs-2400", "BBS 2400 Baud", 0x00002A, 0x0C0C37, 0xC0C0FF, 0x55FFFF, 0xFF55FF, 0x55FF55, 0xFF4D5E,
         0xFFFF55, 0.6, 0.12, U'>', PromptStyle::b},
        {36, "carrier-lost", "Carrier Lost", 0x0C1014, 0x161B1F, 0xB8C4CC, 0x7FFFD4, 0x5978F0, 0x4ADE80, 0xFA5252,
         0xFCC419, 0.4, 0.12, U'~', PromptStyle::b},
        {38, "neural-bloom", "Neural Bloom", 0x0A0716, 0x181424, 0xEFE7FF, 0xA760E1, 0x4CC9F0, 0x4ADE80, 0xFF4D5E,
         0xFF9E00, 0.7, 0, 0x274B, PromptStyle::a},
        {39, "coolant-leak", "Coolant Leak", 0x00121A, 0x0D2028, 0xD2F5FF, 0x00FFD5, 0xB8F2E6, 0x4ADE80, 0xFF4F79,
         0xFFD23F, 0.7, 0, 0x2248, PromptStyle::d},
    };
    const QList<CyberTheme> themes = BuiltInThemes::make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The index is the position in the shipping order. The id is compared first, so a shifted
        // list shows up as a wrong id and not just as a row of wrong colours.
        const CyberTheme& t = themes.at(c.index);
        EXPECT_EQ(t.id, QString::fromUtf8(c.id));
        EXPECT_EQ(t.name, QString::fromUtf8(c.name));
        EXPECT_EQ(hexText(t.bg), hexText(c.bg));
        EXPECT_EQ(hexText(t.panel), hexText(c.panel));
        EXPECT_EQ(hexText(t.fg), hexText(c.fg));
        EXPECT_EQ(hexText(t.primary), hexText(c.primary));
        EXPECT_EQ(hexText(t.secondary), hexText(c.secondary));
        EXPECT_EQ(hexText(t.ok), hexText(c.ok));
        EXPECT_EQ(hexText(t.alert), hexText(c.alert));
        EXPECT_EQ(hexText(t.warning), hexText(c.warning));
        // Exact comparison of doubles works only while the values are carried over unchanged; a
        // detour through float would already turn 0.35 into a different number.
        EXPECT_EQ(t.glow, c.glow);
        EXPECT_EQ(t.scanlines, c.scanlines);
        // The row holds a single code point without a terminator, so the length of 1 must be
        // passed to fromUcs4.
        EXPECT_EQ(t.prompt.character, QString::fromUcs4(&c.promptChar, 1));
        EXPECT_EQ(t.prompt.style, c.style);
    }
}

TEST(BuiltInThemes, MatrixDerivesItsColoursByTheInitialiserRules)
{
    const CyberTheme matrix = BuiltInThemes::make().at(1);
    // The values below belong to this one theme, so a different theme at position 1 ends the test
    // here instead of producing a string of misleading colour failures.
    ASSERT_EQ(matrix.id, QStringLiteral("matrix"));
    // Halfway from 0x000800 to 0x001A05, green is (8 + 26) / 2 = 17, or 0x11, and blue is 2.5,
    // rounded up to 3.
    EXPECT_EQ(hexText(matrix.card), "#001103");
    // This is the foreground moved 45 percent towards the background: red is 182 · 0.55 = 100.1,
    // or 0x64, and green is 140.25 + 3.6 = 143.85, rounded to 144, or 0x90.
    EXPECT_EQ(hexText(matrix.muted), "#649061");
    // A quarter of the way from the background to the primary colour, green is 6 + 63.75 = 69.75,
    // rounded to 70, or 0x46.
    EXPECT_EQ(hexText(matrix.hairline), "#004610");
    EXPECT_EQ(hexText(matrix.cursor), "#00FF41");
    EXPECT_EQ(hexText(matrix.selection), "#008F11");
    EXPECT_EQ(hexText(matrix.prompt.muted), "#00771D");
    EXPECT_EQ(matrix.prompt.style, PromptStyle::b);
    EXPECT_EQ(matrix.prompt.character, QStringLiteral("\u203A"));
}

// These are the built-ins where a + t·(b − a) would round a channel differently.
TEST(BuiltInThemes, PromptMutedUsesTheWeightedSumBlend)
{
    struct Case {
        const char* id;
        const char* promptMuted;
    };
    // In red-alert, green goes from 30 in the primary colour to 0 in the background with a weight
    // of 0.55. As a double, 1 - 0.55 is slightly less than 0.45, so the weighted sum falls just
    // short of 13.5 and rounds to 13, or 0x0D. The other form arrives at 13.5 and would give 14.
    const Case cases[] = {
        {"red-alert", "#7A0D0D"},
        {"holo-glass", "#51757E"},
        {"gene-splice", "#1D703C"},
    };
    for (const Case& c : cases) {
        const auto theme = ThemeCatalog::original(QString::fromUtf8(c.id));
        // The result is dereferenced next, so an unknown id has to end the test here and not
        // merely be recorded.
        ASSERT_TRUE(theme) << c.id;
        EXPECT_EQ(hexText(theme->prompt.muted), c.promptMuted) << c.id;
    }
}

TEST(BuiltInThemes, AllKeepTheShippedInvariants)
{
    // Each list gathers the ids that share a trait, in shipping order, and is compared after the
    // loop. A theme that gains or loses the trait is then named in the failure.
    QStringList defaultWarning, withScanlines, asciiPrompt;
    for (const CyberTheme& t : BuiltInThemes::make()) {
        SCOPED_TRACE(t.id.toStdString());
        EXPECT_EQ(t.author, QStringLiteral("Zelvane"));
        EXPECT_TRUE(t.isBuiltIn);
        EXPECT_FALSE(t.ansiOverride.has_value());
        EXPECT_FALSE(t.fontFamily.has_value());
        EXPECT_FALSE(t.fontSize.has_value());
        EXPECT_FALSE(t.sourcePath.has_value());
        // These equalities hold only while the built-ins follow the default rules. A theme given
        // its own card, muted, hairline, cursor or selection colour would fail here.
        EXPECT_EQ(t.card, CyberTheme::mix(t.bg, t.panel, 0.5));
        EXPECT_EQ(t.muted, CyberTheme::mix(t.fg, t.bg, 0.45));
        EXPECT_EQ(t.hairline, CyberTheme::mix(t.bg, t.primary, 0.25));
        EXPECT_EQ(t.cursor, t.primary);
        EXPECT_EQ(t.selection, t.secondary);
        // The default style is looked up by id, so renaming a theme can change its prompt style as
        // well.
        EXPECT_EQ(t.prompt.style, CyberTheme::defaultStyle(t.id));
        EXPECT_EQ(t.prompt.path, t.primary);
        EXPECT_EQ(t.prompt.git, t.secondary);
        EXPECT_EQ(t.prompt.ok, t.ok);
        EXPECT_EQ(t.prompt.fail, t.alert);
        // Counted in code points, because a character above U+FFFF takes two UTF-16 units and the
        // string's own size would then be 2.
        EXPECT_EQ(t.prompt.character.toUcs4().size(), 1);
        EXPECT_GE(t.glow, 0.0);
        EXPECT_LE(t.glow, 1.0);
        // Only the value is compared, so a theme that spells out the default warning colour is
        // listed just like one that leaves it unset.
        if (t.warning == CyberTheme::defaultWarning)
            defaultWarning << t.id;
        if (t.scanlines != 0.0)
            withScanlines << t.id;
        // With a single code point, the first UTF-16 unit is enough to tell ASCII apart: a
        // surrogate is far above 0x80.
        if (t.prompt.character.at(0).unicode() < 0x80)
            asciiPrompt << t.id;
    }
    EXPECT_EQ(defaultWarning, (QStringList{"neon-tokyo", "matrix", "blade-runner", "synthwave", "ghost-shell",
                                           "red-alert", "ice-breaker", "toxic", "chrome-samurai", "void-violet",
                                           "tron-grid", "biohazard", "deep-net", "kuro-gold"}));
    EXPECT_EQ(withScanlines, (QStringList{"matrix", "neon-noir", "biohazard", "static", "amber-phosphor", "bbs-2400",
                                          "datamosh", "dead-pixel", "carrier-lost"}));
    EXPECT_EQ(asciiPrompt, (QStringList{"bbs-2400", "carrier-lost"}));
}
