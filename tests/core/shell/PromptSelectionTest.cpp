/*
 * Checks how a stored prompt choice, which may be absent or any text, is reduced to one tag from a
 * fixed list, and which name is shown for what "auto" stands for. The tables pin down single
 * choices; the two loops after them check that a tag maps to itself and that odd input still ends
 * in a listed tag. The functions are called with all their inputs as arguments, so the tests share
 * no state and can run in any order.
 */
#include "core/shell/PromptSelection.h"

#include "ShellPrinters.h"

#include <gtest/gtest.h>

TEST(PromptSelection, KeyAndTags)
{
    EXPECT_EQ(PromptSelection::key(), QStringLiteral("promptStyle"));
    // The comparison includes order: three words first, then the nineteen style letters a to s.
    const QStringList expected{"keep", "auto", "builtin", "a", "b", "c", "d", "e", "f", "g", "h",
                               "i",    "j",    "k",       "l", "m", "n", "o", "p", "q", "r", "s"};
    EXPECT_EQ(PromptSelection::tags(), expected);
}

TEST(PromptSelection, CanonicalTagOfAnyChoice)
{
    struct Case {
        const char* name;
        // Tells a setting that is absent from one that is stored but empty; both lead to auto.
        std::optional<QString> choice;
        bool framework;
        PromptStyle theme;
        QString expected;
    };
    // Case and surrounding white space are ignored. "mine" turns into keep, and "theme" turns into
    // the theme's letter only with a framework, so theme c gives c with one and auto without.
    // Style names such as neural-link map to their letter, but a style's title such as Neon Basic
    // is not a valid choice and gives auto.
    const std::vector<Case> cases{
        {"absent", std::nullopt, false, PromptStyle::builtin, "auto"},
        {"empty", "", false, PromptStyle::builtin, "auto"},
        {"spaces and line feeds", " \n \r\n\t", true, PromptStyle::c, "auto"},
        {"auto in capitals", "AUTO", false, PromptStyle::builtin, "auto"},
        {"keep in capitals", "KEEP", false, PromptStyle::builtin, "keep"},
        {"Mine", "Mine", false, PromptStyle::builtin, "keep"},
        {"mine with line feed", "mine\n", false, PromptStyle::builtin, "keep"},
        {"padded mine", " MINE ", true, PromptStyle::c, "keep"},
        {"theme without framework", "theme", false, PromptStyle::c, "auto"},
        {"theme with framework", "theme", true, PromptStyle::c, "c"},
        {"Theme padded with framework", " Theme ", true, PromptStyle::q, "q"},
        {"Neural", "Neural", false, PromptStyle::builtin, "a"},
        {"neural-link", "neural-link", false, PromptStyle::builtin, "a"},
        {"A", "A", false, PromptStyle::builtin, "a"},
        {"built-in", "built-in", false, PromptStyle::c, "builtin"},
        {"3270", "3270", false, PromptStyle::builtin, "g"},
        {"tags", "tags", false, PromptStyle::builtin, "r"},
        {"padded Glitch", "  Glitch\n", false, PromptStyle::builtin, "b"},
        {"style title", "Neon Basic", false, PromptStyle::builtin, "auto"},
        {"letter outside styles", "z", false, PromptStyle::builtin, "auto"},
        {"themes", "themes", true, PromptStyle::c, "auto"},
        {"list", "list", false, PromptStyle::builtin, "auto"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PromptSelection::canonical(row.choice, row.framework, row.theme), row.expected);
    }
}

TEST(PromptSelection, CanonicalIsIdempotentOverEveryTag)
{
    // A tag that has been saved must read back as itself, whatever the framework flag and theme
    // are at that moment; otherwise the user's choice would drift.
    for (const QString& tag : PromptSelection::tags()) {
        for (const bool framework : {false, true}) {
            for (const PromptStyle theme : PromptStyle::allCases()) {
                // The trailing plus or minus in the trace shows whether the framework flag was
                // set.
                SCOPED_TRACE((tag + u' ' + theme.rawValue() + (framework ? u'+' : u'-')).toStdString());
                EXPECT_EQ(PromptSelection::canonical(tag, framework, theme), tag);
            }
        }
    }
}

TEST(PromptSelection, CanonicalAlwaysGivesATag)
{
    // A mix of accepted words and near misses, such as neural link with a space in place of the
    // hyphen. Only membership in the list is checked here, not which tag comes out.
    for (const char* choice : {"theme", "mine", "?", "neural link", "🙂", "b ", "\u00B7"}) {
        for (const bool framework : {false, true}) {
            SCOPED_TRACE(choice);
            EXPECT_TRUE(PromptSelection::tags().contains(
                PromptSelection::canonical(QString::fromUtf8(choice), framework, PromptStyle::s)));
        }
    }
}

TEST(PromptSelection, AutoResolvesToTheUsersPromptOrTheThemeStyle)
{
    // When the first argument is true the given prompt name is returned as it is. When it is false
    // that name is ignored and the title of the theme's style is returned.
    EXPECT_EQ(PromptSelection::autoResolvesTo(true, QStringLiteral("Starship"), PromptStyle::builtin),
              QStringLiteral("Starship"));
    EXPECT_EQ(PromptSelection::autoResolvesTo(false, QStringLiteral("Starship"), PromptStyle::builtin),
              QStringLiteral("Neon Basic"));
    EXPECT_EQ(PromptSelection::autoResolvesTo(false, QStringLiteral("zsh default"), PromptStyle::c),
              QStringLiteral("C \u00B7 Corp Terminal"));
}
