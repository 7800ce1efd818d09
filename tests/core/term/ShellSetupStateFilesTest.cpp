/*
 * Checks, byte for byte, the small text files that ShellSetup writes to the state folder for the
 * shell side. Each test puts settings into the defaults or themes into the catalog, calls a writer
 * and reads the file back. The writers build on each other: environment() leaves all four files,
 * and writePromptTheme also writes the style and hazard files. Since the formats depend on lines,
 * blanks and tabs, many cases check that a name, id or pattern cannot break a line apart.
 */
#include "ShellSetupFixture.h"
#include "core/term/ShellSetup.h"
#include "core/theme/CyberTheme.h"

#include <gtest/gtest.h>

namespace {

// Each colour has its own value, so a swapped or missing field shows up in the expected line. The
// warning colour ends up as the ninth field of the theme line and the background as the tenth.
CyberTheme userTheme(const QString& id, const QString& name)
{
    CyberTheme theme(CyberTheme::Init{.id = id, .name = name, .bg = 0x010203, .warning = 0x0A0B0C});
    theme.isBuiltIn = false;
    theme.prompt =
        CyberTheme::PromptColors(PromptStyle::c, 0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, QStringLiteral("λ"));
    return theme;
}

// Takes the theme by value, so the caller's theme keeps its own character.
CyberTheme withPromptChar(CyberTheme theme, const QString& character)
{
    theme.prompt.character = character;
    return theme;
}

} // namespace

// Building the environment for a new shell writes the files as a side effect. Nothing is stored in
// the settings, so these are the default contents. Hidden entries are listed too, which would
// reveal a temporary file whose name starts with a dot.
TEST_F(ShellSetupFixture, ShellStartWritesTheFourPromptFiles)
{
    ASSERT_FALSE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    // Whole files only: no temporary left behind.
    EXPECT_EQ(QDir(state()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"prompt-hazard", "prompt-style", "prompt-theme", "themes.txt"}));
    EXPECT_EQ(stateFile("prompt-style"), "auto");
    EXPECT_EQ(stateFile("prompt-hazard"), "off\n*prod*,*prd*,*live*\n");
    // The fields are the theme id, the style letter, five prompt colours, the prompt character,
    // the warning colour and the background.
    EXPECT_EQ(stateFile("prompt-theme"), "neon-tokyo a #00F0FF #FF2BD6 #39FF14 #FF3355 #02707B ❯ #F5D90A #04080F");
}

// The stored text is trimmed, lower-cased and resolved before it is written: "AUTO " becomes
// "auto", "mine" becomes "keep", and the style name "hazard-mode" becomes its letter "j".
TEST_F(ShellSetupFixture, PromptStyleFileHoldsTheResolvedChoice)
{
    struct Case {
        // No value means that the key is absent, not that it holds an empty text.
        std::optional<QString> stored;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, "auto"}, {"AUTO ", "auto"},    {"mine", "keep"},
        {"keep", "keep"},       {"hazard-mode", "j"}, {"builtin", "builtin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        QDir(state()).removeRecursively(); // each writer makes its folder
        if (c.stored)
            defaults->set(QStringLiteral("promptStyle"), *c.stored);
        else
            defaults->remove(QStringLiteral("promptStyle"));
        setup->writePromptStyle(catalog);
        EXPECT_EQ(stateFile("prompt-style"), c.expected);
    }
}

// The first line is the switch and the second the host patterns, joined by commas. Input may be
// separated by commas or line feeds, so "web*, db-prod\nstaging" becomes "web*,db-prod,staging".
// Cleaning turns "$(boom)" into "boom" and drops a lone "*", which as a glob would match any host.
TEST_F(ShellSetupFixture, HazardFileFollowsTheSettings)
{
    struct Case {
        const char* name;
        std::optional<QVariant> enabled;
        // An absent key gives the three default patterns, while a stored empty list is respected
        // and leaves the second line blank.
        std::optional<QVariant> patterns;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        {"defaults", std::nullopt, std::nullopt, "off\n*prod*,*prd*,*live*\n"},
        {"on with patterns", QVariant(true), QVariant(QStringLiteral("web*, db-prod\nstaging")),
         "on\nweb*,db-prod,staging\n"},
        {"patterns cleaned", QVariant(false), QVariant(QStringLiteral("$(boom),*,ok")), "off\nboom,ok\n"},
        {"no patterns", QVariant(true), QVariant(QString()), "on\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(state()).removeRecursively();
        // Both keys are cleared first, or the patterns of one row would carry over into the next.
        defaults->remove(QStringLiteral("hazardAuto"));
        defaults->remove(QStringLiteral("hazardHostPatterns"));
        if (c.enabled)
            defaults->set(QStringLiteral("hazardAuto"), *c.enabled);
        if (c.patterns)
            defaults->set(QStringLiteral("hazardHostPatterns"), *c.patterns);
        setup->writeHazard();
        EXPECT_EQ(stateFile("prompt-hazard"), c.expected);
    }
}

// A reader that splits the line at blanks needs exactly ten fields, so the character field must
// hold no blank. "$" is replaced by ">", and four characters are cut to three. The style field
// needs a letter, so "auto" and "keep" both take the theme's own style, while "netrunner" gives
// "e".
TEST_F(ShellSetupFixture, PromptThemeLineHasTenFields)
{
    catalog.setUser({
        userTheme(QStringLiteral("my-theme"), QStringLiteral("Mine")),
        withPromptChar(userTheme(QStringLiteral("dollar"), QStringLiteral("D")), QStringLiteral("$")),
        withPromptChar(userTheme(QStringLiteral("long-char"), QStringLiteral("L")), QStringLiteral("❯❯❯❯")),
        withPromptChar(userTheme(QStringLiteral("spaced-char"), QStringLiteral("S")), QStringLiteral("> %")),
        userTheme(QStringLiteral("odd id"), QStringLiteral("Odd")),
    });
    // The colours and character of neon-tokyo, also used for an id the catalog does not know. It
    // starts with a blank because it is appended to an id and a style letter.
    const QByteArray fallback = " #00F0FF #FF2BD6 #39FF14 #FF3355 #02707B ❯ #F5D90A #04080F";
    struct Case {
        const char* name;
        QString themeID;
        std::optional<QString> choice;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        {"auto takes the theme's style", "my-theme", std::nullopt,
         "my-theme c #112233 #445566 #778899 #AABBCC #DDEEFF λ #0A0B0C #010203"},
        {"a chosen style", "my-theme", "netrunner",
         "my-theme e #112233 #445566 #778899 #AABBCC #DDEEFF λ #0A0B0C #010203"},
        {"keep takes the theme's style", "my-theme", "keep",
         "my-theme c #112233 #445566 #778899 #AABBCC #DDEEFF λ #0A0B0C #010203"},
        {"a forbidden prompt character", "dollar", std::nullopt,
         "dollar c #112233 #445566 #778899 #AABBCC #DDEEFF > #0A0B0C #010203"},
        {"at most three characters", "long-char", std::nullopt,
         "long-char c #112233 #445566 #778899 #AABBCC #DDEEFF ❯❯❯ #0A0B0C #010203"},
        {"no blank inside the character field", "spaced-char", std::nullopt,
         "spaced-char c #112233 #445566 #778899 #AABBCC #DDEEFF > #0A0B0C #010203"},
        {"an unknown id keeps its name", "no-such-theme", std::nullopt, "no-such-theme a" + fallback},
        {"an unknown id with a chosen style", "no-such-theme", "b", "no-such-theme b" + fallback},
        // An id that would split the line is written as the fallback theme, whole.
        {"an id with a blank", "odd id", std::nullopt, "neon-tokyo a" + fallback},
        {"an id with a tab", "odd\tid", std::nullopt, "neon-tokyo a" + fallback},
        {"an id with a line feed", "odd\nid", std::nullopt, "neon-tokyo a" + fallback},
        {"an empty id", "", std::nullopt, "neon-tokyo a" + fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row without a choice removes the key, so that the choice of an earlier row does not
        // stay in force.
        if (c.choice)
            defaults->set(QStringLiteral("promptStyle"), *c.choice);
        else
            defaults->remove(QStringLiteral("promptStyle"));
        setup->writePromptTheme(catalog, c.themeID);
        EXPECT_EQ(stateFile("prompt-theme"), c.expected);
    }
}

// One call refreshes three files. The style file says "keep", yet the theme line carries "b", the
// style that the matrix theme brings itself.
TEST_F(ShellSetupFixture, PromptThemeAlsoWritesStyleAndHazard)
{
    defaults->set(QStringLiteral("promptStyle"), QStringLiteral("Mine"));
    defaults->set(QStringLiteral("hazardAuto"), true);
    setup->writePromptTheme(catalog, QStringLiteral("matrix"));
    EXPECT_EQ(stateFile("prompt-style"), "keep");
    EXPECT_EQ(stateFile("prompt-hazard"), "on\n*prod*,*prd*,*live*\n");
    EXPECT_TRUE(stateFile("prompt-theme").startsWith("matrix b "));
}

// Built-in themes come first in their original order, then the user's in catalog order, with id,
// name and origin separated by tabs. An override changes the name but neither the position nor the
// "built-in" mark.
TEST_F(ShellSetupFixture, ThemeListHasOneLinePerTheme)
{
    CyberTheme edited = catalog.theme(QStringLiteral("matrix"));
    edited.name = QStringLiteral("My Rain");
    edited.isBuiltIn = false; // overrides are read from files; still a built-in in the list
    catalog.setOverrides({{QStringLiteral("matrix"), edited}});
    catalog.setUser({userTheme(QStringLiteral("my-theme"), QStringLiteral("Mine")),
                     userTheme(QStringLiteral("second"), QStringLiteral("Zweites Thema"))});

    QByteArray expected;
    for (const CyberTheme& theme : ThemeCatalog::originals()) {
        const QString name = theme.id == u"matrix" ? QStringLiteral("My Rain") : theme.name;
        expected += (theme.id + u'\t' + name + QStringLiteral("\tbuilt-in\n")).toUtf8();
    }
    expected += "my-theme\tMine\tmine\nsecond\tZweites Thema\tmine\n";

    ShellSetup::writeThemeList(catalog);
    const QByteArray written = stateFile("themes.txt");
    EXPECT_EQ(written, expected);
    // The expected text above is computed from the same originals, so the first two lines are also
    // checked against fixed text.
    EXPECT_TRUE(written.startsWith("neon-tokyo\tNeon Tokyo\tbuilt-in\nmatrix\tMy Rain\tbuilt-in\n"));
    EXPECT_EQ(written.count('\n'), ThemeCatalog::originals().size() + 2);
}

// In names, each tab, line feed or carriage return becomes one blank and runs are not collapsed:
// "Two\nLines\r\n" ends in two blanks. An id cannot be changed that way, since it identifies the
// theme, so entries whose id is missing or contains white space are left out. U+0085 counts as a
// line break here.
TEST_F(ShellSetupFixture, ThemeListNeverSplitsALine)
{
    catalog.setUser({
        userTheme(QStringLiteral("tabbed"), QStringLiteral("Name\twith\ttabs")),
        userTheme(QStringLiteral("broken"), QStringLiteral("Two\nLines\r\n")),
        userTheme(QStringLiteral("spaced"), QStringLiteral("Two  Spaces")),
        userTheme(QStringLiteral("has space"), QStringLiteral("Skipped")),
        userTheme(QStringLiteral("has\ttab"), QStringLiteral("Skipped")),
        userTheme(QStringLiteral("has\nbreak"), QStringLiteral("Skipped")),
        userTheme(QStringLiteral("has\u0085nel"), QStringLiteral("Skipped")),
        userTheme(QString(), QStringLiteral("Skipped")),
        userTheme(QStringLiteral("last"), QStringLiteral("Ünïcödé ✦")),
    });
    ShellSetup::writeThemeList(catalog);
    const QByteArray written = stateFile("themes.txt");
    // The user's themes follow the built-in ones, so everything from the first user id onwards is
    // the part under test.
    const qsizetype userPart = written.indexOf("tabbed\t");
    ASSERT_GE(userPart, 0);
    EXPECT_EQ(written.mid(userPart), "tabbed\tName with tabs\tmine\n"
                                     "broken\tTwo Lines  \tmine\n"
                                     "spaced\tTwo  Spaces\tmine\n"
                                     "last\tÜnïcödé ✦\tmine\n");
}

// First the folder cannot be made because a file has its name, then a single target cannot be
// replaced. In both cases what was there must survive.
TEST_F(ShellSetupFixture, StateFileFailuresKeepWhatWasThere)
{
    QDir().mkpath(support());
    writeFile(state(), "a file where the folder should be");
    setup->writePromptStyle(catalog);
    setup->writeHazard();
    setup->writePromptTheme(catalog, QStringLiteral("neon-tokyo"));
    ShellSetup::writeThemeList(catalog);
    EXPECT_EQ(readFile(state()), "a file where the folder should be");

    QFile::remove(state());
    // The folder named prompt-style has an entry inside, so it can neither be overwritten by a
    // file nor removed as an empty folder.
    writeFile(state() + QStringLiteral("/prompt-style/blocker"), "");
    setup->writePromptTheme(catalog, QStringLiteral("neon-tokyo")); // prompt-style cannot be replaced
    EXPECT_TRUE(QFileInfo(state() + QStringLiteral("/prompt-style")).isDir());
    // The hazard file comes from the same writePromptTheme call, so one failed file does not stop
    // the others.
    EXPECT_EQ(stateFile("prompt-hazard"), "off\n*prod*,*prd*,*live*\n");
}
