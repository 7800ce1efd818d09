/*
 * Checks the prompt styles' names, both ways of looking them up, and the style chosen for a theme
 * id. A single table lists what belongs to each style; one test walks it in step with
 * PromptStyle::allCases(), another collects its names and compares them with acceptedNames(). The
 * lookups differ in strictness: parse takes any listed name in any letter case, fromRawValue only
 * the exact raw value.
 */
#include "core/theme/PromptStyle.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this overload through the namespace of its argument, so it has to stay outside
// the unnamed namespace. Without it a failed comparison could print a style as bare bytes.
inline void PrintTo(PromptStyle style, std::ostream* os)
{
    *os << style.rawValue().toStdString();
}

namespace {

// One row per style. raw is the stored form, title the text for display, and names are the
// spellings parse accepts, raw among them.
struct StyleRow {
    PromptStyle style;
    const char* raw;
    QString title;
    QStringList names;
};

// The whole naming table, in declaration order.
const std::vector<StyleRow>& styleTable()
{
    // Built on the first call and shared afterwards, so the reference handed out stays valid for
    // the whole run. A new style needs its row at the same position as in allCases(), because the
    // rows are compared by index.
    static const std::vector<StyleRow> rows{
        {PromptStyle::builtin, "builtin", "Neon Basic", {"builtin", "built-in"}},
        {PromptStyle::a, "a", QStringLiteral("A \u00B7 Neural Link"), {"a", "neural", "neural-link"}},
        {PromptStyle::b, "b", QStringLiteral("B \u00B7 Glitch"), {"b", "glitch"}},
        {PromptStyle::c, "c", QStringLiteral("C \u00B7 Corp Terminal"), {"c", "corp", "corp-terminal"}},
        {PromptStyle::d, "d", QStringLiteral("D \u00B7 Minimal Neon"), {"d", "minimal", "minimal-neon"}},
        {PromptStyle::e, "e", QStringLiteral("E \u00B7 Netrunner Deck"), {"e", "netrunner", "netrunner-deck"}},
        {PromptStyle::f, "f", QStringLiteral("F \u00B7 Router CLI"), {"f", "router", "router-cli"}},
        {PromptStyle::g, "g", QStringLiteral("G \u00B7 Mainframe 3270"), {"g", "mainframe", "mainframe-3270", "3270"}},
        {PromptStyle::h, "h", QStringLiteral("H \u00B7 Signal Bars"), {"h", "signal", "signal-bars"}},
        {PromptStyle::i, "i", QStringLiteral("I \u00B7 Kanji Rain"), {"i", "kanji", "kanji-rain"}},
        {PromptStyle::j, "j", QStringLiteral("J \u00B7 Hazard Mode"), {"j", "hazard", "hazard-mode"}},
        {PromptStyle::k, "k", QStringLiteral("K \u00B7 Holo Card"), {"k", "holo", "holo-card"}},
        {PromptStyle::l, "l", QStringLiteral("L \u00B7 Twin Rail"), {"l", "twin", "twin-rail"}},
        {PromptStyle::m, "m", QStringLiteral("M \u00B7 Uplink HUD"), {"m", "uplink", "uplink-hud"}},
        {PromptStyle::n, "n", QStringLiteral("N \u00B7 Exit Siren"), {"n", "siren", "exit-siren"}},
        {PromptStyle::o, "o", QStringLiteral("O \u00B7 Packet Hop"), {"o", "packet", "packet-hop"}},
        {PromptStyle::p, "p", QStringLiteral("P \u00B7 Chrono Strip"), {"p", "chrono", "chrono-strip"}},
        {PromptStyle::q, "q", QStringLiteral("Q \u00B7 Black Box"), {"q", "blackbox", "black-box"}},
        {PromptStyle::r,
         "r",
         QStringLiteral("R \u00B7 Datastream Tags"),
         {"r", "datastream", "datastream-tags", "tags"}},
        {PromptStyle::s, "s", QStringLiteral("S \u00B7 Synth Banner"), {"s", "synth", "synth-banner"}},
    };
    return rows;
}

} // namespace

TEST(PromptStyle, EveryStyleHasItsRawValueTitleAndNames)
{
    const auto& rows = styleTable();
    // This has to be a fatal check, since the loop indexes allCases() with positions taken from
    // the table.
    ASSERT_EQ(PromptStyle::allCases().size(), rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const StyleRow& row = rows[index];
        // Adds the style, and further down the name, to any failure message inside the loop, which
        // would otherwise show only the line of the check.
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(PromptStyle::allCases()[index], row.style);
        EXPECT_EQ(row.style.rawValue(), QString::fromUtf8(row.raw));
        EXPECT_EQ(row.style.id(), row.style.rawValue());
        EXPECT_EQ(row.style.title().toStdString(), row.title.toStdString());
        EXPECT_EQ(PromptStyle::fromRawValue(QString::fromUtf8(row.raw)), row.style);
        for (const QString& name : row.names) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(PromptStyle::parse(name), row.style);
            // Upper case goes through parse for each name, including those with digits and
            // hyphens, such as MAINFRAME-3270.
            EXPECT_EQ(PromptStyle::parse(name.toUpper()), row.style);
        }
    }
    EXPECT_EQ(PromptStyle::allCases().front(), PromptStyle::builtin);
    EXPECT_EQ(PromptStyle::allCases().back(), PromptStyle::s);
}

// Comparing whole sets catches a name that is accepted but not listed, which checking the listed
// names one by one would miss.
TEST(PromptStyle, AcceptedNamesAreExactlyTheSixty)
{
    QSet<QString> expected;
    for (const StyleRow& row : styleTable())
        for (const QString& name : row.names)
            expected.insert(name);
    // The set drops repeats, so reaching 60 also proves that no name belongs to two styles:
    // sixteen styles have three names, two have two and two have four, which makes 48 + 4 + 8.
    ASSERT_EQ(expected.size(), 60);
    EXPECT_EQ(PromptStyle::acceptedNames(), expected);
}

// Case is folded but nothing else: " a" and "a " are not trimmed, and "neural_link" does not count
// as "neural-link". Both "blackbox" and "black-box" work because each is a listed name, not
// because hyphens are skipped. Display titles are refused, and so are words such as "auto" or
// "theme", which name no style.
TEST(PromptStyle, ParseIsForgivingAboutCaseOnly)
{
    struct Case {
        const char* input;
        std::optional<PromptStyle> expected;
    };
    const std::vector<Case> cases{
        {"Neural-Link", PromptStyle::a},
        {"NEURAL", PromptStyle::a},
        {"a", PromptStyle::a},
        {"A", PromptStyle::a},
        {"BUILT-IN", PromptStyle::builtin},
        {"3270", PromptStyle::g},
        {"tags", PromptStyle::r},
        {"blackbox", PromptStyle::q},
        {"Black-Box", PromptStyle::q},
        {" a", std::nullopt},
        {"a ", std::nullopt},
        {"", std::nullopt},
        {"neon-basic", std::nullopt},
        {"A \u00B7 Neural Link", std::nullopt},
        {"Neon Basic", std::nullopt},
        {"auto", std::nullopt},
        {"theme", std::nullopt},
        {"keep", std::nullopt},
        {"mine", std::nullopt},
        {"t", std::nullopt},
        {"neural_link", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(PromptStyle::parse(QString::fromUtf8(row.input)), row.expected);
    }
}

// The raw value is the form meant for exact round trips, so other case, surrounding spaces and the
// longer names all give nullopt.
TEST(PromptStyle, FromRawValueIsExact)
{
    for (const char* text : {"A", "built-in", "neural", "Builtin", " a", "", "t"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PromptStyle::fromRawValue(QString::fromUtf8(text)), std::nullopt);
    }
    // The same "A" that fromRawValue refuses is accepted by parse, which shows that the two
    // lookups do not share their case rule.
    EXPECT_EQ(PromptStyle::parse(QStringLiteral("A")), PromptStyle::a);
}

// Listed ids map to b, c or d, and a is the fallback for the rest. The last rows show that the id
// must match exactly: "Matrix", "user-matrix" and "matrix " with a trailing space all get a,
// although "matrix" itself gets b. An unknown id is no error, so a theme with an id of the user's
// choosing still has a prompt.
TEST(PromptStyle, DefaultStyleOfATheme)
{
    struct Case {
        const char* themeId;
        PromptStyle expected;
    };
    const std::vector<Case> cases{
        {"matrix", PromptStyle::b},           {"toxic", PromptStyle::b},
        {"neon-noir", PromptStyle::b},        {"biohazard", PromptStyle::b},
        {"static", PromptStyle::b},           {"gene-splice", PromptStyle::b},
        {"amber-phosphor", PromptStyle::b},   {"bbs-2400", PromptStyle::b},
        {"dead-pixel", PromptStyle::b},       {"carrier-lost", PromptStyle::b},
        {"red-alert", PromptStyle::c},        {"chrome-samurai", PromptStyle::c},
        {"kuro-gold", PromptStyle::c},        {"arasaka", PromptStyle::c},
        {"militech-steel", PromptStyle::c},   {"compliance-floor", PromptStyle::c},
        {"payphone-phreak", PromptStyle::c},  {"rust-belt-badlands", PromptStyle::c},
        {"blade-runner", PromptStyle::d},     {"ghost-shell", PromptStyle::d},
        {"ice-breaker", PromptStyle::d},      {"holo-glass", PromptStyle::d},
        {"deep-net", PromptStyle::d},         {"tron-grid", PromptStyle::d},
        {"afterhours-ramen", PromptStyle::d}, {"monorail-midnight", PromptStyle::d},
        {"clean-room-7", PromptStyle::d},     {"floppy-underground", PromptStyle::d},
        {"coolant-leak", PromptStyle::d},     {"Matrix", PromptStyle::a},
        {"neon-tokyo", PromptStyle::a},       {"user-matrix", PromptStyle::a},
        {"matrix ", PromptStyle::a},          {"", PromptStyle::a},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.themeId);
        EXPECT_EQ(PromptStyle::defaultStyle(QString::fromUtf8(row.themeId)), row.expected);
    }
}

// A style hashes as its raw text does under the same seed, so the hash does not depend on the
// style's position in the declaration.
TEST(PromptStyle, HashAndEqualityFollowTheCase)
{
    EXPECT_EQ(qHash(PromptStyle(PromptStyle::g), 7), qHash(QStringLiteral("g"), 7));
    EXPECT_NE(PromptStyle(PromptStyle::g), PromptStyle(PromptStyle::h));
    // Filling a set from all cases and still finding 20 entries shows that no two styles compare
    // equal.
    QSet<PromptStyle> styles(PromptStyle::allCases().begin(), PromptStyle::allCases().end());
    EXPECT_EQ(styles.size(), 20);
    EXPECT_TRUE(styles.contains(PromptStyle::s));
}
