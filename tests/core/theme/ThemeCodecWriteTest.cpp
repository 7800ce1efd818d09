// Writing theme files: the exact bytes, and that what is written reads back as the same theme.
#include "CodecTestSupport.h"
#include "ThemeTestSupport.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeCodec.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// A user theme that uses every optional part of the format and the characters the writer escapes.
CyberTheme nightShift()
{
    CyberTheme theme;
    theme.id = QStringLiteral("night-shift");
    theme.name = QStringLiteral("Night/Shift \"\u0394\"");
    theme.author = QStringLiteral("R. \u00D8deg\u00E5rd \\ Studio");
    theme.bg = 0x101820;
    theme.panel = 0x1C242C;
    theme.fg = 0xE0E6EB;
    theme.primary = 0xFEE715;
    theme.secondary = 0x00A6ED;
    theme.ok = 0x7FB800;
    theme.alert = 0xF6511D;
    // Chosen to sit on a half: 0.125 * 100 is exactly 12.5, so the file must say 0.13. A writer
    // that rounds halves to even would give 0.12.
    theme.glow = 0.125;
    theme.card = 0x161E26;
    theme.muted = 0x8A9299;
    theme.warning = 0xFFC857;
    theme.hairline = 0x4B5120;
    theme.cursor = 0xFFFFFF;
    theme.selection = 0x334455;
    theme.scanlines = 0.3333;
    // Sixteen entries, the full length of a palette. An override of another length is passed over
    // in favour of the derived colours.
    theme.ansiOverride =
        std::vector<std::uint32_t>{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                   0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    theme.prompt = CyberTheme::PromptColors(PromptStyle::k, 0xFEE715, 0x00A6ED, 0x7FB800, 0xF6511D, 0x6B6A1A,
                                            QStringLiteral("\u03BB>"));
    theme.fontFamily = QStringLiteral("JetBrains Mono");
    theme.fontSize = 13.5;
    return theme;
}

// A failed encoding is reported here and yields empty bytes, so the calling test goes on and a
// decode of the result fails as well. The error text is read just when the check fails, because
// gtest evaluates the streamed part on failure alone.
QByteArray encoded(const CyberTheme& theme)
{
    const auto bytes = ThemeCodec::encode(theme);
    EXPECT_TRUE(bytes.ok()) << bytes.error().description().toStdString();
    return bytes.ok() ? bytes.value() : QByteArray();
}

// What a theme looks like after a trip through a file: the palette pinned, the effects rounded, and
// no longer built in.
CyberTheme asReadBack(CyberTheme theme)
{
    // The palette is copied out before the override is assigned, because ansi() draws on the
    // override when the theme has a valid one. For a theme without one this turns the derived
    // colours into explicit ones, as the writer does.
    const CyberTheme::Palette palette = theme.ansi();
    theme.ansiOverride = std::vector<std::uint32_t>(palette.begin(), palette.end());
    // The same rounding as the writer's: to hundredths, halves away from zero. 0.125 becomes 12.5,
    // then 13, then 0.13. If the writer's precision changes, this has to change with it.
    theme.glow = std::round(theme.glow * 100) / 100;
    theme.scanlines = std::round(theme.scanlines * 100) / 100;
    theme.isBuiltIn = false;
    theme.sourcePath = std::nullopt;
    return theme;
}

} // namespace

TEST(ThemeCodecEncode, WritesTheReviewedFilesByteForByte)
{
    const QByteArray neonTokyo = themeFixture("neon-tokyo.quortheme");
    // An empty fixture leaves nothing to compare with, so the test stops before the comparison.
    ASSERT_FALSE(neonTokyo.isEmpty());
    // Compared as std::string so that a mismatch prints as readable text.
    EXPECT_EQ(encoded(ThemeCatalog::originals().at(0)).toStdString(), neonTokyo.toStdString());

    const QByteArray userTheme = themeFixture("night-shift.quortheme");
    ASSERT_FALSE(userTheme.isEmpty());
    EXPECT_EQ(encoded(nightShift()).toStdString(), userTheme.toStdString());
}

TEST(ThemeCodecEncode, EveryBuiltInReadsBackAsItWasWritten)
{
    // Pins the number of built-ins, so the loop below cannot pass by running over an empty or
    // shortened list. Adding or removing a built-in means changing this number.
    ASSERT_EQ(ThemeCatalog::originals().size(), 40);
    for (const CyberTheme& original : ThemeCatalog::originals()) {
        const QByteArray bytes = encoded(original);
        // The decoder gets the id as an argument, and the comparison below covers the id as well,
        // so it has to be the original's.
        const auto decoded = ThemeCodec::decode(bytes, original.id);
        ASSERT_TRUE(decoded.ok()) << original.id.toStdString() << ": " << decoded.error().description().toStdString();
        EXPECT_EQ(decoded.value(), asReadBack(original)) << original.id.toStdString();
        // A file written from a read file is the same file.
        EXPECT_EQ(encoded(decoded.value()).toStdString(), bytes.toStdString());
    }
}

TEST(ThemeCodecEncode, AUserThemeReadsBackWithRoundedEffects)
{
    const CyberTheme theme = nightShift();
    const auto decoded = ThemeCodec::decode(encoded(theme), theme.id);
    ASSERT_TRUE(decoded.ok()) << decoded.error().description().toStdString();
    EXPECT_EQ(decoded.value(), asReadBack(theme));
    // Written out as numbers besides the comparison above, because asReadBack does its own
    // rounding and a mistake shared with the writer would go unnoticed there.
    EXPECT_EQ(decoded.value().glow, 0.13);
    EXPECT_EQ(decoded.value().scanlines, 0.33);
    // The font size is the theme's own, not rounded.
    CyberTheme oddSize = theme;
    oddSize.fontSize = 13.337;
    EXPECT_EQ(ThemeCodec::decode(encoded(oddSize), theme.id).value().fontSize, 13.337);
}

TEST(ThemeCodecFile, LeavesOutTheAuthorAndFontATheThemeDoesNotHave)
{
    // The author is a plain string, so an empty one counts as absent; the font keys are optionals.
    // The font object disappears when neither family nor size is set.
    CyberTheme theme = nightShift();
    theme.author.clear();
    theme.fontFamily.reset();
    theme.fontSize.reset();
    const ThemeFile file = ThemeCodec::file(theme);
    EXPECT_EQ(file.author, std::nullopt);
    EXPECT_EQ(file.font, std::nullopt);
    const QByteArray bytes = encoded(theme);
    EXPECT_FALSE(bytes.contains("\"author\""));
    EXPECT_FALSE(bytes.contains("\"font\""));

    // Only the font key the theme sets.
    theme.fontSize = 12;
    // With the family still reset and a size of 12, the font object exists but holds the size
    // alone. In the bytes the whole number appears as 12, without a fraction.
    EXPECT_EQ(ThemeCodec::file(theme).font, (ThemeFile::Font{std::nullopt, 12.0}));
    EXPECT_TRUE(encoded(theme).contains("\"font\" : {\n    \"size\" : 12\n  }"));
}

TEST(ThemeCodecFile, RoundsTheEffectsToTwoDecimalsHalfAwayFromZero)
{
    struct Case {
        double value;
        double expected;
    };
    // 0.005 is the smallest half: times 100 it is 0.5, which rounds up to 1 and gives 0.01. 0.994
    // becomes 99.4 and falls to 0.99 instead of reaching 1.
    const Case cases[] = {{0.125, 0.13}, {0.3333, 0.33}, {0.005, 0.01}, {0.994, 0.99}, {1.0, 1.0}, {0.0, 0.0}};
    for (const Case& c : cases) {
        CyberTheme theme = nightShift();
        theme.glow = c.value;
        theme.scanlines = c.value;
        const ThemeFile file = ThemeCodec::file(theme);
        EXPECT_EQ(file.effects, (ThemeFile::Effects{c.expected, c.expected})) << c.value;
    }
}

TEST(ThemeCodecFile, WritesTheDerivedPaletteOfAThemeWithoutOne)
{
    const CyberTheme& neonTokyo = ThemeCatalog::originals().at(0);
    // The test needs a theme that derives its palette. With an override here it would merely show
    // that a stored list is copied.
    ASSERT_FALSE(neonTokyo.ansiOverride);
    const ThemeFile file = ThemeCodec::file(neonTokyo);
    ASSERT_TRUE(file.ansi);
    QStringList expected;
    for (std::uint32_t colour : neonTokyo.ansi())
        expected << ThemeCodec::hex(colour);
    EXPECT_EQ(texts(*file.ansi), texts(expected));
    // A stray override of the wrong length is not what the terminal shows, so it is not written.
    CyberTheme stray = neonTokyo;
    // Three entries instead of sixteen, so the file must hold the same derived palette as before.
    stray.ansiOverride = std::vector<std::uint32_t>(3, 0x123456);
    EXPECT_EQ(ThemeCodec::file(stray).ansi, file.ansi);
}

TEST(ThemeCodecEncode, RefusesNumbersJsonCannotHold)
{
    struct Case {
        const char* what;
        std::function<void(CyberTheme&)> change;
        const char* problem;
    };
    // The messages name the field by its path in the file, such as effects.glow, and show the
    // value in its message form: nan, inf or -inf.
    const Case cases[] = {
        {"glow", [](CyberTheme& t) { t.glow = std::numeric_limits<double>::quiet_NaN(); },
         "Could not write theme: effects.glow is nan, which JSON cannot hold"},
        {"scanlines", [](CyberTheme& t) { t.scanlines = std::numeric_limits<double>::infinity(); },
         "Could not write theme: effects.scanlines is inf, which JSON cannot hold"},
        {"font size", [](CyberTheme& t) { t.fontSize = -std::numeric_limits<double>::infinity(); },
         "Could not write theme: font.size is -inf, which JSON cannot hold"},
    };
    for (const Case& c : cases) {
        // A fresh theme for each case, so a bad number from one case cannot add a second problem
        // to the next.
        CyberTheme theme = nightShift();
        c.change(theme);
        EXPECT_EQ(problemsOf(ThemeCodec::encode(theme)), c.problem) << c.what;
    }
}

TEST(ThemeFileWrite, EscapesOnlyWhatJsonNeedsAndKeepsEveryTextIntact)
{
    struct Case {
        const char16_t* name;
        const char* written;
    };
    const Case cases[] = {
        {u"a/b", R"("a/b")"},
        {u"say \"hi\"", R"("say \"hi\"")"},
        {u"back\\slash", R"("back\\slash")"},
        {u"tab\there\nnew\rline", R"("tab\there\nnew\rline")"},
        {u"\u0001\u001F\u007F\u009B", R"("\u0001\u001f\u007f\u009b")"},
        {u"\u00E9\u276F\U0001F600", "\"\u00E9\u276F\U0001F600\""},
        // No UTF-8 form: kept as the escape it came from.
        {u"lone \xD800 high", R"("lone \ud800 high")"},
        {u"\xDC00 lone low", R"("\udc00 lone low")"},
        // Read as UTF-8 at a string's start, the mark would be dropped.
        {u"\uFEFF", R"("\ufeff")"},
        {u"a\uFEFFb", R"("a\ufeffb")"},
    };
    for (const Case& c : cases) {
        ThemeFile file = minimalFile();
        file.name = QStringView(c.name).toString(); // fromUtf16 would take a leading U+FEFF for a byte order mark
        const auto bytes = file.toJson();
        ASSERT_TRUE(bytes.ok());
        // The expected text carries its own quotes and is followed by the comma and line break, so
        // the whole value has to match and not just a part of it.
        EXPECT_TRUE(bytes.value().contains("\"name\" : " + QByteArray(c.written) + ",\n"))
            << bytes.value().toStdString();
        const auto read = ThemeFile::read(bytes.value());
        // Reading gives a variant, so the type is checked before std::get, which throws when the
        // other alternative is held.
        ASSERT_TRUE(std::holds_alternative<ThemeFile>(read)) << c.written;
        EXPECT_EQ(std::get<ThemeFile>(read).name, file.name) << c.written;
    }
}

TEST(ThemeFileWrite, LeavesOutWhatIsAbsentAndNeverWritesNull)
{
    const auto bytes = minimalFile().toJson();
    ASSERT_TRUE(bytes.ok());
    // Fixes the layout too: keys in alphabetical order at both levels, two blanks per level, a
    // blank on either side of the colon and no line break at the end.
    EXPECT_EQ(bytes.value().toStdString(), std::string("{\n"
                                                       "  \"colors\" : {\n"
                                                       "    \"accent\" : \"#00F0FF\",\n"
                                                       "    \"background\" : \"#04080F\",\n"
                                                       "    \"text\" : \"#E8EEF7\"\n"
                                                       "  },\n"
                                                       "  \"name\" : \"Sample\",\n"
                                                       "  \"schema\" : 1\n"
                                                       "}"));
}
