/*
 * Checks how a prompt choice becomes a canonical tag and when the program's own prompt runs
 * instead of the user's. canonicalPromptStyle() resolves names, aliases and odd input; for "theme"
 * it also needs the stored theme and a look for a prompt framework in the zsh startup files.
 * setPromptStyle() saves the resolved tag in the settings and in a state file, and promptStyle()
 * resolves what is stored when it reads it back. The startup files are read afresh on each call,
 * so one setup serves cases that rewrite them.
 */
#include "ShellSetupFixture.h"
#include "core/term/ShellSetup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

TEST_F(ShellSetupFixture, ChoicesResolveToCanonicalTags)
{
    struct Case {
        const char* name;
        std::optional<QString> choice;
        bool framework;
        const char* expected;
    };
    // Only "theme" depends on the framework: with one it becomes the stored theme's style, without
    // one it is "auto". Empty and unknown words end as "auto" too, and "mine" is another word for
    // "keep".
    const std::vector<Case> cases{
        {"absent", std::nullopt, false, "auto"},
        {"empty", "", false, "auto"},
        {"auto in capitals with a trailing space", "AUTO ", false, "auto"},
        {"unknown word", "sparkles", false, "auto"},
        {"keep", "keep", false, "keep"},
        {"mine in capitals", "MINE", false, "keep"},
        {"a raw value", "c", false, "c"},
        {"a name", "Corp-Terminal", false, "c"},
        {"an alias", "3270", false, "g"},
        {"built-in", "built-in", false, "builtin"},
        {"a framework changes nothing but theme", "auto", true, "auto"},
        {"theme without a framework", "theme", false, "auto"},
        {"theme with a framework", "theme", true, "b"},
        {"Theme in capitals with a framework", "THEME", true, "b"},
        // Not "theme" to the resolver, so no framework counts; the rule then trims it.
        {"theme with blanks", " theme ", true, "auto"},
    };
    // The default theme has style a, so an answer of b proves that the stored theme was read.
    defaults->set(ShellSetup::themeKey, QStringLiteral("matrix")); // style b
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the framework that an earlier case may have installed, as only some of the cases
        // write the file again.
        QFile::remove(home() + QStringLiteral("/.zshrc"));
        if (c.framework)
            installFramework("source ~/powerlevel10k/powerlevel10k.zsh-theme");
        EXPECT_EQ(setup->canonicalPromptStyle(catalog, c.choice), QString::fromUtf8(c.expected));
    }
}

TEST_F(ShellSetupFixture, ThemeChoiceFollowsTheStoredTheme)
{
    // Every case needs a framework, because without one "theme" resolves to "auto" and the stored
    // theme plays no part.
    installFramework("eval \"$(oh-my-posh init zsh)\"");
    struct Case {
        const char* name;
        std::optional<QVariant> theme;
        const char* expected;
    };
    // Three of the cases end at "a", so red-alert with its "c" is the one that shows the setting
    // is used at all. The number 7 is not turned into text and looked up; it counts as no setting.
    const std::vector<Case> cases{
        {"absent is neon-tokyo", std::nullopt, "a"},
        {"a known theme", QVariant(QStringLiteral("red-alert")), "c"},
        {"an unknown theme is the first built-in", QVariant(QStringLiteral("gone")), "a"},
        {"a value that is no text counts as absent", QVariant(7), "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.theme)
            defaults->set(ShellSetup::themeKey, *c.theme);
        else
            defaults->remove(ShellSetup::themeKey);
        EXPECT_EQ(setup->canonicalPromptStyle(catalog, QStringLiteral("theme")), QString::fromUtf8(c.expected));
    }
}

TEST_F(ShellSetupFixture, NativePromptDecision)
{
    struct Case {
        const char* style;
        bool integration;
        bool framework;
        bool expected;
    };
    // With the integration off the answer is no for every style. With it on, "keep" and "mine"
    // refuse, a listed style or "theme" wins over a framework, and "auto" or unknown text gives
    // way to one. Letter case counts here: "A" is treated as unknown text and loses to the
    // framework, where "a" would win.
    const std::vector<Case> cases{
        {"keep", true, false, false},   {"mine", true, false, false},   {"theme", true, true, true},
        {"theme", true, false, true},   {"auto", true, false, true},    {"auto", true, true, false},
        {"unknown", true, false, true}, {"unknown", true, true, false}, {"a", true, true, true},
        {"builtin", true, true, true},  {"s", true, false, true},       {"a", false, false, false},
        {"auto", false, false, false},  {"theme", false, true, false},  {"A", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + (c.integration ? " on" : " off") + (c.framework ? " framework" : ""));
        defaults->set(ShellSetup::integrationKey, c.integration);
        QFile::remove(home() + QStringLiteral("/.zshrc"));
        if (c.framework)
            installFramework("eval \"$(starship init zsh)\"");
        EXPECT_EQ(setup->wouldUseNative(QString::fromUtf8(c.style)), c.expected);
    }
}

TEST_F(ShellSetupFixture, PromptFrameworksAreFoundInTheUsersFiles)
{
    // A folder of its own, reached through ZDOTDIR, shows that the search follows that variable
    // and not just the home folder.
    const QString zdot = home() + QStringLiteral("/zdot");
    struct File {
        const char* name;
        QByteArray content;
    };
    struct Case {
        const char* name;
        std::vector<File> files;
        bool has;
        const char* promptName;
    };
    // Files are searched in the order .zshrc, .zshenv, .zprofile, and the first one with a match
    // decides. Within a file Powerlevel10k comes before Starship and Starship before Oh My Posh,
    // wherever the lines stand. So "p10k" in .zprofile loses to "oh-my-posh" in .zshenv, although
    // it would win inside one file. Starship needs the words "starship init", and bytes that are
    // not valid UTF-8 rule out the whole file.
    const std::vector<Case> cases{
        {"no files", {}, false, "zsh default"},
        {"plain files", {{".zshrc", "alias ll='ls -l'\n"}, {".zprofile", "export EDITOR=vi\n"}}, false, "zsh default"},
        {"starship in .zshrc", {{".zshrc", "eval \"$(starship init zsh)\"\n"}}, true, "Starship"},
        {"p10k in .zshenv", {{".zshenv", "[[ -f ~/.p10k.zsh ]] && source ~/.p10k.zsh\n"}}, true, "Powerlevel10k"},
        {"oh-my-posh in .zprofile", {{".zprofile", "eval \"$(oh-my-posh init zsh)\"\n"}}, true, "Oh My Posh"},
        {"powerlevel10k beats starship within a file",
         {{".zshrc", "starship init\npowerlevel10k\n"}},
         true,
         "Powerlevel10k"},
        {"starship beats oh-my-posh within a file", {{".zshrc", "oh-my-posh\nstarship init\n"}}, true, "Starship"},
        {"the first file in order decides", {{".zprofile", "p10k"}, {".zshenv", "oh-my-posh"}}, true, "Oh My Posh"},
        {".zshrc comes first", {{".zshenv", "p10k"}, {".zshrc", "starship init"}}, true, "Starship"},
        {"letter case counts", {{".zshrc", "STARSHIP INIT\nPowerLevel10K\n"}}, false, "zsh default"},
        {"\"starship\" alone is no framework", {{".zshrc", "# starship someday\n"}}, false, "zsh default"},
        {"a file that is no UTF-8 is skipped",
         {{".zshrc", "\xff\xfe starship init"}, {".zshenv", "oh-my-posh"}},
         true,
         "Oh My Posh"},
        {"other files do not count", {{".zlogin", "starship init"}, {"zshrc", "p10k"}}, false, "zsh default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the files of the previous case. The folder is made again at once, because the
        // case without files writes nothing that would create it.
        QDir(zdot).removeRecursively();
        QDir().mkpath(zdot);
        for (const File& file : c.files)
            writeFile(zdot + u'/' + QString::fromUtf8(file.name), file.content);
        ScopedEnv local;
        local.set("ZDOTDIR", zdot.toUtf8());
        EXPECT_EQ(ShellSetup::userHasPromptFramework(), c.has);
        EXPECT_EQ(ShellSetup::userPromptName(), QString::fromUtf8(c.promptName));
    }
}

TEST_F(ShellSetupFixture, UnreadableStartupFilesCountAsNoFramework)
{
    const QString zdot = home() + QStringLiteral("/zdot");
    // Makes .zshrc itself a folder, so the name exists but there is no text to read.
    QDir().mkpath(zdot + QStringLiteral("/.zshrc")); // a folder by that name
    // encodeName() gives the path in the bytes the system call expects. Its temporary array lives
    // until the end of this statement, which is long enough for the pointer passed here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(zdot + QStringLiteral("/.zshenv")).constData(), 0600), 0);
    // .zprofile is the last file searched, so finding Starship proves that the search passed both
    // odd entries and went on.
    writeFile(zdot + QStringLiteral("/.zprofile"), "starship init");
    env.set("ZDOTDIR", zdot.toUtf8());
    // A FIFO would block a read for ever.
    EXPECT_TRUE(ShellSetup::userHasPromptFramework());
    EXPECT_EQ(ShellSetup::userPromptName(), "Starship");
}

TEST_F(ShellSetupFixture, StoringAChoiceKeepsItsCanonicalTag)
{
    struct Case {
        const char* written;
        const char* stored;
    };
    // "theme" is saved as "auto" because no framework is installed here. The word itself is not
    // kept, so installing a framework later does not bring the theme's style back.
    const std::vector<Case> cases{
        {"Neural", "a"},      {"MINE", "keep"},  {"", "auto"},
        {"whatever", "auto"}, {"theme", "auto"}, {"builtin", "builtin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        setup->setPromptStyle(catalog, QString::fromUtf8(c.written));
        // The tag must agree in the settings, in the value read back and in the state file. The
        // file holds just the tag, with no line break. No shell was launched in this test, so
        // storing the choice has to make the state folder itself.
        EXPECT_EQ(defaults->object(QStringLiteral("promptStyle")), QVariant(QString::fromUtf8(c.stored)));
        EXPECT_EQ(setup->promptStyle(catalog), QString::fromUtf8(c.stored));
        EXPECT_EQ(stateFile("prompt-style"), QByteArray(c.stored));
    }
}

TEST_F(ShellSetupFixture, StoredChoiceReadsResolved)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        const char* expected;
    };
    // Settings can be edited by hand, so reading resolves the value again and turns an alias into
    // its letter. A number or boolean is not converted to text first; it counts as absent and
    // gives "auto".
    const std::vector<Case> cases{
        {"absent", std::nullopt, "auto"},
        {"an alias stored by hand", QVariant(QStringLiteral("Signal-Bars")), "h"},
        {"a number", QVariant(3), "auto"},
        {"a boolean", QVariant(true), "auto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An absent value has to be removed explicitly, or the case would read what the previous
        // one stored.
        if (c.stored)
            defaults->set(QStringLiteral("promptStyle"), *c.stored);
        else
            defaults->remove(QStringLiteral("promptStyle"));
        EXPECT_EQ(setup->promptStyle(catalog), QString::fromUtf8(c.expected));
    }
}
