// The validator and the theme it builds: every problem of a file at once, then the defaults.
#include "CodecTestSupport.h"
#include "ThemeTestSupport.h"
#include "core/theme/ThemeCodec.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Every ordered comparison with NaN is false, so a range check of the form "below 0 or above 1"
// would let it through. The cases that use it make sure it is reported.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sixteen equal entries make a palette of the right length, in which a test can then change single
// positions.
QStringList sixteen(const char* colour)
{
    return QStringList(16, QString::fromUtf8(colour));
}

// Leaves the other prompt fields unset, so a reported problem can only come from the character.
ThemeFile withPromptChar(const QString& character)
{
    ThemeFile file = minimalFile();
    file.prompt = ThemeFile::Prompt{.character = character};
    return file;
}

// EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After a
// failure a default theme is returned, so the test goes on without reading a missing value. The
// streamed text is evaluated only on failure, so error() is not called on a good result.
CyberTheme built(const ThemeFile& file, const QString& fallbackID = QStringLiteral("fallback"))
{
    const auto result = ThemeCodec::build(file, fallbackID);
    EXPECT_TRUE(result.ok()) << result.error().description().toStdString();
    return result.ok() ? result.value() : CyberTheme();
}

} // namespace

// Each case makes its change to a valid minimal file and lists the exact messages in order; an
// empty list means the file must pass.
TEST(ThemeCodecBuild, CollectsEveryProblemInTheFilesOrder)
{
    struct Case {
        const char* what;
        std::function<void(ThemeFile&)> change;
        QStringList problems;
    };
    const Case cases[] = {
        {"a valid file", [](ThemeFile&) {}, {}},
        {"schema 0", [](ThemeFile& f) { f.schema = 0; }, {"schema 0 is not supported (this QuorTerm reads schema 1)"}},
        {"blank name", [](ThemeFile& f) { f.name = QStringLiteral(" \t\u00A0"); }, {"name must not be empty"}},
        {"required colours",
         [](ThemeFile& f) {
             // The accent is set before the background but reported after it, since the order is
             // the validator's own. The text colour passes: the spaces around " #FFF " are ignored
             // and three digits are enough, while the five of "#12345" are not.
             f.colors.accent = QStringLiteral("#12345");
             f.colors.background = QString();
             f.colors.text = QStringLiteral(" #FFF ");
         },
         {"background: \"\" is not a hex color like \"#00F0FF\"",
          "accent: \"#12345\" is not a hex color like \"#00F0FF\""}},
        {"every optional colour, reported in the file's order",
         [](ThemeFile& f) {
             // Set from last to first with the letters j to a, so that the expected a to j shows a
             // fixed reporting order. Messages quote the value as written, so " a " keeps its
             // spaces.
             f.colors.selection = QStringLiteral("j");
             f.colors.cursor = QStringLiteral("i");
             f.colors.hairline = QStringLiteral("h");
             f.colors.failure = QStringLiteral("g");
             f.colors.warning = QStringLiteral("f");
             f.colors.success = QStringLiteral("e");
             f.colors.accent2 = QStringLiteral("d");
             f.colors.muted = QStringLiteral("c");
             f.colors.card = QStringLiteral("b");
             f.colors.panel = QStringLiteral(" a ");
         },
         {"panel: \" a \" is not a hex color like \"#00F0FF\"", "card: \"b\" is not a hex color like \"#00F0FF\"",
          "muted: \"c\" is not a hex color like \"#00F0FF\"", "accent2: \"d\" is not a hex color like \"#00F0FF\"",
          "success: \"e\" is not a hex color like \"#00F0FF\"", "warning: \"f\" is not a hex color like \"#00F0FF\"",
          "failure: \"g\" is not a hex color like \"#00F0FF\"", "hairline: \"h\" is not a hex color like \"#00F0FF\"",
          "cursor: \"i\" is not a hex color like \"#00F0FF\"", "selection: \"j\" is not a hex color like \"#00F0FF\""}},
        {"glow and scanlines at their limits",
         [](ThemeFile& f) {
             // Both ends of the range are allowed; this case and the next try each end on each
             // field.
             f.effects = ThemeFile::Effects{1.0, 0.0};
         },
         {}},
        {"glow 0 and scanlines 1",
         [](ThemeFile& f) {
             f.effects = ThemeFile::Effects{0.0, 1.0};
         },
         {}},
        {"glow just over",
         [](ThemeFile& f) {
             // Scanlines are left unset, which is no problem: only values that are given are
             // checked.
             f.effects = ThemeFile::Effects{1.01, std::nullopt};
         },
         {"effects.glow must be between 0 and 1 (got 1.01)"}},
        {"glow just under and scanlines whole",
         [](ThemeFile& f) {
             // Both fields are reported, not just the first, and a whole number is printed with
             // its decimal: 2.0, not 2.
             f.effects = ThemeFile::Effects{-0.01, 2.0};
         },
         {"effects.glow must be between 0 and 1 (got -0.01)", "effects.scanlines must be between 0 and 1 (got 2.0)"}},
        {"glow no number",
         [](ThemeFile& f) {
             f.effects = ThemeFile::Effects{kNaN, kNaN};
         },
         {"effects.glow must be between 0 and 1 (got nan)", "effects.scanlines must be between 0 and 1 (got nan)"}},
        {"15 palette entries, bad ones not looked at",
         [](ThemeFile& f) { f.ansi = QStringList(15, QStringLiteral("x")); },
         {"ansi must list exactly 16 colors (0-7 normal, 8-15 bright); got 15"}},
        {"empty palette",
         [](ThemeFile& f) { f.ansi = QStringList(); },
         {"ansi must list exactly 16 colors (0-7 normal, 8-15 bright); got 0"}},
        {"17 palette entries",
         [](ThemeFile& f) { f.ansi = QStringList(17, QStringLiteral("#000")); },
         {"ansi must list exactly 16 colors (0-7 normal, 8-15 bright); got 17"}},
        {"bad palette entries by index",
         [](ThemeFile& f) {
             // Positions count from 0, so 15 is the last entry. These messages are shorter than
             // those for named colours: they give no example.
             f.ansi = sixteen("#000");
             (*f.ansi)[3] = QStringLiteral("nope");
             (*f.ansi)[15] = QStringLiteral(" #12 ");
         },
         {"ansi[3]: \"nope\" is not a hex color", "ansi[15]: \" #12 \" is not a hex color"}},
        {"font sizes at the limits and a family alone",
         [](ThemeFile& f) {
             // Family and size are independent, and either may be missing.
             f.font = ThemeFile::Font{QStringLiteral("Mono"), std::nullopt};
         },
         {}},
        {"font size 8",
         [](ThemeFile& f) {
             // 8 and 40 are themselves allowed sizes.
             f.font = ThemeFile::Font{std::nullopt, 8.0};
         },
         {}},
        {"font size 40",
         [](ThemeFile& f) {
             f.font = ThemeFile::Font{std::nullopt, 40.0};
         },
         {}},
        {"font size 7.5",
         [](ThemeFile& f) {
             // Rounding to a whole number before the check would let 7.5 pass as 8, so the size
             // has to be compared as given.
             f.font = ThemeFile::Font{std::nullopt, 7.5};
         },
         {"font.size must be 8\u201340 (got 7.5)"}},
        {"font size 40.5",
         [](ThemeFile& f) {
             f.font = ThemeFile::Font{std::nullopt, 40.5};
         },
         {"font.size must be 8\u201340 (got 40.5)"}},
        {"font size 41",
         [](ThemeFile& f) {
             f.font = ThemeFile::Font{std::nullopt, 41.0};
         },
         {"font.size must be 8\u201340 (got 41.0)"}},
        {"font size no number",
         [](ThemeFile& f) {
             f.font = ThemeFile::Font{std::nullopt, kNaN};
         },
         {"font.size must be 8\u201340 (got nan)"}},
        {"a bad prompt colour is no problem",
         [](ThemeFile& f) {
             // Unlike the named colours, an unusable prompt style or colour is ignored and a
             // default takes its place. The prompt test further down shows which.
             f.prompt = ThemeFile::Prompt{.style = QStringLiteral("?"), .path = QStringLiteral("green")};
         },
         {}},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, so that changes do not add up.
        ThemeFile file = minimalFile();
        c.change(file);
        // Both sides are turned into text, so a mismatch prints the complete lists of messages.
        EXPECT_EQ(problemsOf(ThemeCodec::build(file, {})), lines(c.problems)) << c.what;
    }
}

// Length and content are checked separately: "$$$$" fails both, with the length reported first,
// and "a b" has a valid length but holds a space.
TEST(ThemeCodecBuild, PromptCharacterNeedsOneToThreeSafeCharacters)
{
    // Also the message for an empty character, so it does not only mean too long.
    const QString tooLong = QStringLiteral("prompt.char should be 1\u20133 characters");
    const QString unsafe = QStringLiteral("prompt.char must not contain spaces or any of $ ` \\ %");
    struct Case {
        const char16_t* character;
        QStringList problems;
    };
    // Length is counted as the user sees it: the woman, joiner and laptop sequence is five UTF-16
    // units but one character. The unsafe set is wider than its message says, as tab, newline,
    // no-break space, escape and delete are refused too, while the joiner inside the emoji is
    // accepted.
    const Case cases[] = {
        {u"\u276F", {}},
        {u"\u276F\u276F", {}},
        {u">>>", {}},
        {u"\u03BB", {}},
        // Three user-perceived characters in six UTF-16 units.
        {u"e\u0301e\u0301e\u0301", {}},
        {u"\U0001F469\u200D\U0001F4BB", {}},
        {u"", {tooLong}},
        {u"abcd", {tooLong}},
        {u"$$$$", {tooLong, unsafe}},
        {u"a b", {unsafe}},
        {u"$", {unsafe}},
        {u"%", {unsafe}},
        {u"`", {unsafe}},
        {u"\\", {unsafe}},
        {u"\t", {unsafe}},
        {u">\n", {unsafe}},
        {u"\u00A0", {unsafe}},
        {u"\u0085", {unsafe}},
        {u"\u001B", {unsafe}},
        {u"\u007F", {unsafe}},
        // A combining mark does not make "$" any less a "$" to the shell.
        {u"$\u0301", {unsafe}},
    };
    for (const Case& c : cases) {
        const QString character = QString::fromUtf16(c.character);
        EXPECT_EQ(problemsOf(ThemeCodec::build(withPromptChar(character), {})), lines(c.problems))
            << character.toStdString();
    }
}

// Goes through decode, so it also shows that parsing hands odd values on instead of stopping at
// the first. The valid text and accent do not appear, and the one-entry palette is reported for
// its length alone. "a b c d" is both too long and unsafe.
TEST(ThemeCodecBuild, ReportsEveryKindOfProblemTogether)
{
    const QByteArray doc =
        R"({"schema": 2, "name": " ", "colors": {"background": "red", "text": "#fff", "accent": "#0ff",
        "panel": "x"}, "effects": {"glow": 3, "scanlines": -1}, "ansi": ["#000"], "font": {"size": 100},
        "prompt": {"char": "a b c d"}})";
    const auto result = ThemeCodec::decode(doc, QStringLiteral("fallback"));
    EXPECT_EQ(problemsOf(result), "schema 2 is not supported (this QuorTerm reads schema 1)\n"
                                  "name must not be empty\n"
                                  "background: \"red\" is not a hex color like \"#00F0FF\"\n"
                                  "panel: \"x\" is not a hex color like \"#00F0FF\"\n"
                                  "effects.glow must be between 0 and 1 (got 3.0)\n"
                                  "effects.scanlines must be between 0 and 1 (got -1.0)\n"
                                  "ansi must list exactly 16 colors (0-7 normal, 8-15 bright); got 1\n"
                                  "font.size must be 8\u201340 (got 100.0)\n"
                                  "prompt.char should be 1\u20133 characters\n"
                                  "prompt.char must not contain spaces or any of $ ` \\ %");
}

// Pins the defaults as plain numbers, so a change to any derivation shows up here. Loaded themes
// that leave fields out would change their look with it.
TEST(ThemeCodecBuild, TheMinimalFileTakesEveryDefault)
{
    const CyberTheme theme = built(minimalFile(), QStringLiteral("my-file"));
    EXPECT_EQ(theme.id, QStringLiteral("my-file"));
    EXPECT_EQ(theme.name, QStringLiteral("Sample"));
    EXPECT_EQ(theme.author, QString());
    // The card, for example, is halfway between background and panel: 04 and 12 give 0B, 08 and 16
    // give 0F, 0F and 1D give 16. Cursor repeats the primary colour and selection the secondary.
    const std::pair<std::uint32_t, std::uint32_t> colours[] = {
        {theme.bg, 0x04080F},        {theme.fg, 0xE8EEF7},        {theme.primary, 0x00F0FF}, {theme.panel, 0x12161D},
        {theme.secondary, 0x5DEFFC}, {theme.card, 0x0B0F16},      {theme.muted, 0x81878F},   {theme.hairline, 0x03424B},
        {theme.cursor, 0x00F0FF},    {theme.selection, 0x5DEFFC}, {theme.ok, 0x39FF14},      {theme.warning, 0xF5D90A},
        {theme.alert, 0xFF3355},
    };
    // Compared as hex text so that a failure shows colours and not decimal numbers.
    for (const auto& [actual, expected] : colours)
        EXPECT_EQ(hexText(actual), hexText(expected));
    EXPECT_EQ(theme.glow, 0.5);
    EXPECT_EQ(theme.scanlines, 0.0);
    EXPECT_EQ(theme.ansiOverride, std::nullopt);
    // Path, git, ok and fail repeat the primary, secondary, ok and alert colours. The muted one is
    // the accent moved 0.55 of the way to the background; its green goes from 240 towards 8,
    // giving 112.4, which is stored as 0x70.
    EXPECT_EQ(theme.prompt, CyberTheme::PromptColors(PromptStyle::a, 0x00F0FF, 0x5DEFFC, 0x39FF14, 0xFF3355, 0x02707B,
                                                     QStringLiteral("\u276F")));
    EXPECT_EQ(theme.fontFamily, std::nullopt);
    EXPECT_EQ(theme.fontSize, std::nullopt);
    EXPECT_FALSE(theme.isBuiltIn);
    // build is given the file's content and an id but no path, so there is none to record.
    EXPECT_EQ(theme.sourcePath, std::nullopt);
}

// Defaults are worked out from the final colours, so giving one colour also shifts those derived
// from it.
TEST(ThemeCodecBuild, DefaultsFollowTheColoursTheFileDoesGive)
{
    ThemeFile file = minimalFile();
    file.colors.panel = QStringLiteral("#202020");
    // Each digit of the short form is doubled, so F0A becomes FF00AA.
    file.colors.accent2 = QStringLiteral("#F0A");
    // Glow is given without scanlines, which keeps its default of 0: defaults apply to each field,
    // not to the whole effects block.
    file.effects = ThemeFile::Effects{0.2, std::nullopt};
    const CyberTheme theme = built(file);
    // card from the given panel, selection and the prompt's git colour from the given accent2
    EXPECT_EQ(hexText(theme.card), hexText(CyberTheme::mix(0x04080F, 0x202020, 0.5)));
    EXPECT_EQ(hexText(theme.selection), "#FF00AA");
    EXPECT_EQ(hexText(theme.prompt.git), "#FF00AA");
    EXPECT_EQ(theme.glow, 0.2);
    EXPECT_EQ(theme.scanlines, 0.0);
}

// The first source present is used and then slugged. An empty fallback counts as missing and
// passes the choice on to the name, but a fallback of "---" is taken, slugs to nothing and ends as
// "user-theme" without trying the name.
TEST(ThemeCodecBuild, IdComesFromTheFileThenTheFallbackThenTheName)
{
    struct Case {
        std::optional<QString> id;
        QString fallback;
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("My Theme (Night)"), QStringLiteral("file"), QStringLiteral("Name"),
         QStringLiteral("my-theme-night")},
        // An empty id is still the file's id; it slugs to nothing.
        {QString(), QStringLiteral("file"), QStringLiteral("Name"), QStringLiteral("user-theme")},
        {std::nullopt, QStringLiteral("my-file"), QStringLiteral("Name"), QStringLiteral("my-file")},
        {std::nullopt, QStringLiteral("My File"), QStringLiteral("Name"), QStringLiteral("my-file")},
        {std::nullopt, QString(), QStringLiteral("Neon Rain"), QStringLiteral("neon-rain")},
        {std::nullopt, QString(), QStringLiteral("!!!"), QStringLiteral("user-theme")},
        {std::nullopt, QStringLiteral("---"), QStringLiteral("Name"), QStringLiteral("user-theme")},
    };
    for (const Case& c : cases) {
        ThemeFile file = minimalFile();
        file.id = c.id;
        file.name = c.name;
        // Streams the name because several cases share a fallback or an expected id.
        EXPECT_EQ(text(built(file, c.fallback).id), text(c.expected)) << text(c.name);
    }
}

TEST(ThemeCodecBuild, PromptTakesWhatItCanUseAndIgnoresTheRest)
{
    ThemeFile file = minimalFile();
    file.id = QStringLiteral("matrix");
    // Differs from the default success colour, so the prompt's ok colour below can be seen to
    // follow the file.
    file.colors.success = QStringLiteral("#00FF00");
    // The path "green" is no hex colour and falls back to the accent, the empty ok to the success
    // colour, and the five-digit muted to a mix of accent and background. Git is trimmed and
    // widened to 112233, and fail is used as given.
    file.prompt = ThemeFile::Prompt{
        .style = QStringLiteral("Neural-Link"),
        .path = QStringLiteral("green"),
        .git = QStringLiteral(" #123 "),
        .ok = QStringLiteral(""),
        .fail = QStringLiteral("#ABCDEF"),
        .muted = QStringLiteral("#12345"),
        .character = QStringLiteral("\u03BB"),
    };
    const CyberTheme theme = built(file);
    EXPECT_EQ(theme.prompt,
              CyberTheme::PromptColors(PromptStyle::a, 0x00F0FF, 0x112233, 0x00FF00, 0xABCDEF,
                                       CyberTheme::mix(0x00F0FF, 0x04080F, 0.55), QStringLiteral("\u03BB")));

    // A style that names nothing leaves the theme's own default.
    file.prompt = ThemeFile::Prompt{.style = QStringLiteral(" b")};
    EXPECT_EQ(built(file).prompt.style, PromptStyle::b);
    // Replaces the whole prompt, so none of the colours above remain. Style names are matched
    // without regard to case.
    file.prompt = ThemeFile::Prompt{.style = QStringLiteral("BLACK-BOX")};
    EXPECT_EQ(built(file).prompt.style, PromptStyle::q);
}

TEST(ThemeCodecBuild, PaletteAndFontAreTakenAsGiven)
{
    ThemeFile file = minimalFile();
    // "#111" is stored as 111111. The last entry is then set without a leading #, which is
    // accepted as well and gives FFFFFF.
    file.ansi = sixteen("#111");
    (*file.ansi)[15] = QStringLiteral("fff");
    file.font = ThemeFile::Font{QStringLiteral("Iosevka Term"), 12.5};
    const CyberTheme theme = built(file);
    // An ASSERT, because the palette is dereferenced below.
    ASSERT_TRUE(theme.ansiOverride);
    std::vector<std::uint32_t> expected(16, 0x111111);
    expected[15] = 0xFFFFFF;
    EXPECT_EQ(*theme.ansiOverride, expected);
    EXPECT_EQ(theme.fontFamily, QStringLiteral("Iosevka Term"));
    // A fractional size within the limits is kept and not rounded.
    EXPECT_EQ(theme.fontSize, 12.5);
}
