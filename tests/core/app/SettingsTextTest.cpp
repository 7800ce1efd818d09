/*
 * Pins the explanatory sentences of the settings window, compared as whole strings. The functions
 * take their input as arguments, from the typed handle and patterns to the machine names and the
 * theme overrides, so each case needs only values and no running window. The cases concentrate on
 * what cleaning does to typed text and on which themes count as modified. Theme names come from
 * the catalog at run time, so renaming a shipped theme doesn't break these tests.
 */
#include "core/app/SettingsText.h"

#include "core/theme/ThemeCatalog.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

// The sentence is split where the name goes, so the table below only has to list the name.
const QString kGreetingHead = QStringLiteral(
    "Plays a 3-second \"jacking in\" sequence when QuorTerm first opens, ending in ACCESS GRANTED, welcome back, ");
const QString kGreetingTail = QStringLiteral(
    " \u2014 then your normal prompt. It never shows your computer's name. Not on new shells or restarts. Any key, a "
    "paste or a burst of shell output skips it (the key isn't typed into the shell). Just text on screen: no network, "
    "no commands. Custom handle (up to 24 characters) replaces your login name. Takes effect next launch.");

} // namespace

TEST(SettingsText, JackInGreetingNamesTheHandleOnlyWhenOneSurvivesCleaning)
{
    // Tells three kinds of missing handle apart: none at all, an empty one and one of spaces only.
    // All of them must lead to the same wording.
    struct Case {
        std::optional<QString> handle;
        QString name;
    };
    // Cleaning trims the ends, reduces inner runs of spaces to one and cuts at 24 characters: the
    // row with 26 letters and 4 digits ends at "x", the 24th letter. Only a cleaned handle is put
    // in quotes.
    const Case cases[] = {
        {QStringLiteral("neo"), QStringLiteral("\"neo\"")},
        {QStringLiteral("  neo   the  one "), QStringLiteral("\"neo the one\"")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"), QStringLiteral("\"abcdefghijklmnopqrstuvwx\"")},
        {QStringLiteral("    "), QStringLiteral("your login name")},
        {QString(), QStringLiteral("your login name")},
        {std::nullopt, QStringLiteral("your login name")},
    };
    // The login name "ada" is passed in, but the expected text never contains it: without a handle
    // the sentence says "your login name" instead.
    for (const Case& c : cases)
        EXPECT_EQ(SettingsText::jackInExplanation(c.handle, QStringLiteral("ada")),
                  kGreetingHead + c.name + kGreetingTail)
            << c.handle.value_or(QStringLiteral("(none)")).toStdString();
}

TEST(SettingsText, HazardExplanationFollowsTheTypedPatterns)
{
    // The active field is the pattern list as shown after cleaning, which can differ from what was
    // typed.
    struct Case {
        QString typed;
        QString computer;
        QString host;
        QString active;
        QString verdict;
    };
    // Either name may match, and case is ignored: "*prod*" matches "PROD-db". Patterns made of
    // wildcards alone are dropped, so "*, ?" leaves "root only" and matches nothing. Spaces
    // separate patterns as commas do, and characters outside the permitted set are removed, so
    // "db$(rm -rf ~)" becomes "dbrm" and "-rf", with nothing left of the last part.
    const Case cases[] = {
        {QStringLiteral("*prod*,*prd*,*live*"), QStringLiteral("web-prod-1"), QStringLiteral("box"),
         QStringLiteral("*prod*, *prd*, *live*"), QStringLiteral("MATCHES")},
        {QStringLiteral("*prod*"), QStringLiteral("Ada's Laptop"), QStringLiteral("PROD-db"), QStringLiteral("*prod*"),
         QStringLiteral("MATCHES")}, // the host name counts when the computer name does not match
        {QStringLiteral("*prod*"), QStringLiteral("laptop"), QStringLiteral("laptop"), QStringLiteral("*prod*"),
         QStringLiteral("does not match")},
        {QString(), QStringLiteral("prod"), QStringLiteral("prod"), QStringLiteral("root only"),
         QStringLiteral("does not match")},
        {QStringLiteral("*, ?"), QStringLiteral("prod"), QStringLiteral("prod"), QStringLiteral("root only"),
         QStringLiteral("does not match")},
        {QStringLiteral("db$(rm -rf ~)"), QStringLiteral("dbrm"), QStringLiteral("x"), QStringLiteral("dbrm, -rf"),
         QStringLiteral("MATCHES")},
    };
    for (const Case& c : cases) {
        const QString expected =
            QStringLiteral("Switches the QuorTerm prompt to J \u00B7 Hazard Mode when the shell is root or this "
                           "computer's name or host name matches a pattern (* = anything, ? = one character; letters, "
                           "digits, . - _ only). Active: ") +
            c.active + QStringLiteral(". This computer (") + c.computer + QStringLiteral(" / ") + c.host +
            QStringLiteral(") ") + c.verdict + QStringLiteral(". Press Return to apply.");
        EXPECT_EQ(SettingsText::hazardExplanation(c.typed, c.computer, c.host), expected) << c.typed.toStdString();
    }
}

TEST(SettingsText, ModifiedThemesAreListedInCodePointOrder)
{
    // Capitals sort before small letters by code point, so "Zeta" comes ahead of "alpha", unlike
    // in a dictionary order.
    EXPECT_EQ(SettingsText::modifiedThemesLine(QStringList{"alpha", "Zeta"}), "Modified: Zeta, alpha");
    EXPECT_EQ(SettingsText::modifiedThemesLine(QStringList{}), "No built-in themes modified.");
    EXPECT_EQ(SettingsText::modifiedThemesLine(QHash<QString, CyberTheme>{}), "No built-in themes modified.");
}

TEST(SettingsText, ModifiedThemesNameTheShippedThemesAndSkipStrays)
{
    const CyberTheme first = ThemeCatalog::originals().at(0);
    const CyberTheme second = ThemeCatalog::originals().at(1);
    CyberTheme renamed = second;
    renamed.name = QStringLiteral("aaa edited name");
    // Three cases in one map: an override with a changed name, one equal to its original, and one
    // whose key belongs to no shipped theme. The first two are listed under their shipped names,
    // and the third is skipped even though its value is a real theme.
    const QHash<QString, CyberTheme> overrides{{second.id, renamed}, {first.id, first}, {"no-such-theme", first}};
    QStringList names{first.name, second.name};
    // The catalog's order need not be alphabetical, so the expected names are sorted before
    // joining.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(SettingsText::modifiedThemesLine(overrides), "Modified: " + names.join(", "));
    EXPECT_EQ(SettingsText::modifiedThemesLine(QHash<QString, CyberTheme>{{"no-such-theme", first}}),
              "No built-in themes modified.");
}

TEST(SettingsText, CurrentThemeIsMarkedOnlyAsAnEditedBuiltIn)
{
    const CyberTheme builtIn = ThemeCatalog::originals().at(2);
    // Differs from the built-in theme only in id, name and the built-in flag, so the missing mark
    // cannot come from other values.
    CyberTheme user = builtIn;
    user.id = QStringLiteral("my-theme");
    user.name = QStringLiteral("My Theme");
    user.isBuiltIn = false;

    ThemeCatalog catalog;
    EXPECT_EQ(SettingsText::currentThemeLine(builtIn, catalog), builtIn.name);
    EXPECT_EQ(SettingsText::currentThemeLine(user, catalog), "My Theme");
    // The override equals the original, yet the theme counts as modified: having an entry under
    // its id decides, not a difference in values.
    catalog.setOverrides({{builtIn.id, builtIn}});
    EXPECT_EQ(SettingsText::currentThemeLine(builtIn, catalog), builtIn.name + "  \u25CF modified");
    EXPECT_EQ(SettingsText::currentThemeLine(user, catalog), "My Theme");
}
