/*
 * Checks the environment entries that tie a new zsh to the program's integration: their order,
 * their values and the cases in which none are given. environment() gives the integration entries
 * alone, and launchEnvironment() merges them into a base list for the shell. Asking for the
 * entries also prepares folders on disk, so some tests look there too. Settings, probes and
 * process variables are read when the call is made, so each test sets them first and then calls.
 */
#include "ShellSetupFixture.h"
#include "core/term/ShellSetup.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Searches for the name with its "=", so QUORTERM_PROMPT does not match the entry
// QUORTERM_PROMPT_STYLE=b. For QUORTERM_NERD=1 the name has 13 characters and the value starts at
// index 14. The first match wins, and "<absent>" keeps a missing entry apart from one with an
// empty value.
QString valueOf(const QStringList& entries, const QString& name)
{
    for (const QString& entry : entries) {
        if (entry.startsWith(name + u'='))
            return entry.mid(name.size() + 1);
    }
    return QStringLiteral("<absent>");
}

} // namespace

TEST_F(ShellSetupFixture, EnvironmentListsThirteenEntriesInOrder)
{
    // The fixture leaves the share setting unset and its font probe says no, which would give 0
    // for both flags. Both are turned on here so that the list shows a 1 for each.
    defaults->set(QStringLiteral("sshShareLogin"), true);
    setup->probes.nerdFont = [] { return true; };

    // List equality compares the order too, and EnvironmentCarriesThePromptDecision relies on it
    // by reading entries 8 and 9 by index. The saved ZDOTDIR is the home folder because the
    // fixture unsets both variables it could come from.
    const QStringList expected{
        "ZDOTDIR=" + shim(),
        "QUORTERM_ORIG_ZDOTDIR=" + home(),
        "QUORTERM_ZDOTDIR=" + shim(),
        "QUORTERM_SHIM_DEPTH=0",
        "QUORTERM_INTEGRATION=1",
        "QUORTERM_TOKEN=" + ShellSetup::token(),
        "QUORTERM_STATE_DIR=" + state(),
        "QUORTERM_HOSTNAME=testhost",
        "QUORTERM_PROMPT=matrix",
        "QUORTERM_PROMPT_STYLE=b", // "auto" without a framework: the theme's own layout
        "QUORTERM_SSH_SHARE=1",
        "QUORTERM_NERD=1",
        "COLORTERM=truecolor",
    };
    EXPECT_EQ(setup->environment(catalog, QStringLiteral("matrix")), expected);
}

TEST_F(ShellSetupFixture, EnvironmentCarriesThePromptDecision)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        bool framework;
        const char* prompt;
        const char* style;
    };
    // When the user's own prompt stays, both entries say "keep". Otherwise the first names the
    // theme the launch asked for and the second the layout letter. An explicit style beats a
    // framework, while "auto" gives way to it.
    const std::vector<Case> cases{
        {"absent is auto: the theme's layout", std::nullopt, false, "red-alert", "c"},
        {"a style by alias", QStringLiteral("Glitch"), false, "red-alert", "b"},
        {"a style wins over a framework", QStringLiteral("s"), true, "red-alert", "s"},
        {"auto with a framework keeps theirs", QStringLiteral("auto"), true, "keep", "keep"},
        {"keep", QStringLiteral("keep"), false, "keep", "keep"},
        {"mine", QStringLiteral("mine"), false, "keep", "keep"},
        {"theme without a framework is auto", QStringLiteral("theme"), false, "red-alert", "c"},
        {"theme with a framework is the stored theme's style", QStringLiteral("theme"), true, "red-alert", "b"},
    };
    // Two different themes show which one each rule uses. "theme" with a framework takes the
    // stored theme's b, while QUORTERM_PROMPT still says red-alert; "auto" takes the c of the
    // theme being launched.
    defaults->set(ShellSetup::themeKey, QStringLiteral("matrix")); // style b; the launch asks for red-alert
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            defaults->set(QStringLiteral("promptStyle"), *c.stored);
        else
            defaults->remove(QStringLiteral("promptStyle"));
        // The previous case may have left a framework line here, which would change the answer for
        // a case without one.
        QFile::remove(home() + QStringLiteral("/.zshrc"));
        if (c.framework)
            installFramework("eval \"$(starship init zsh)\"");

        const QStringList entries = setup->environment(catalog, QStringLiteral("red-alert"));
        // Stops the test before the index reads below, which would run past the end of an empty
        // list.
        ASSERT_EQ(entries.size(), ShellSetup::integrationEntryCount);
        EXPECT_EQ(entries[8], QStringLiteral("QUORTERM_PROMPT=") + QString::fromUtf8(c.prompt));
        EXPECT_EQ(entries[9], QStringLiteral("QUORTERM_PROMPT_STYLE=") + QString::fromUtf8(c.style));
    }
}

TEST_F(ShellSetupFixture, EnvironmentFlagsFollowSettingsAndFont)
{
    struct Case {
        const char* name;
        std::optional<QVariant> share;
        bool nerd;
        const char* shareDigit;
        const char* nerdDigit;
    };
    // Only a stored boolean true turns sharing on. The text "yes" is not converted, so it gives 0
    // just like an absent setting.
    const std::vector<Case> cases{
        {"share absent, no font", std::nullopt, false, "0", "0"},
        {"share on, font", QVariant(true), true, "1", "1"},
        {"share off", QVariant(false), true, "0", "1"},
        {"share as text is no boolean", QVariant(QStringLiteral("yes")), false, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->remove(QStringLiteral("sshShareLogin"));
        if (c.share)
            defaults->set(QStringLiteral("sshShareLogin"), *c.share);
        // The flag is copied into the lambda, so the probe, which stays in the setup after the
        // loop, holds no reference to a case.
        setup->probes.nerdFont = [nerd = c.nerd] { return nerd; };
        const QStringList entries = setup->environment(catalog, QStringLiteral("neon-tokyo"));
        EXPECT_EQ(valueOf(entries, "QUORTERM_SSH_SHARE"), QString::fromUtf8(c.shareDigit));
        EXPECT_EQ(valueOf(entries, "QUORTERM_NERD"), QString::fromUtf8(c.nerdDigit));
    }
}

TEST_F(ShellSetupFixture, RealFontProbeAnswersWithoutFailing)
{
    // Without the fixture's fixed answer the result depends on the fonts of the machine running
    // the test, so both digits are accepted.
    setup->probes.nerdFont = {};
    const QString nerd = valueOf(setup->environment(catalog, QStringLiteral("neon-tokyo")), "QUORTERM_NERD");
    EXPECT_TRUE(nerd == u"0" || nerd == u"1") << nerd.toStdString();
}

TEST_F(ShellSetupFixture, IntegrationOffGivesNothingEvenWhenInherited)
{
    // The process variables and the base list below both carry integration values, as they would
    // when the program is started from one of its own shells. Turning the setting off must also
    // drop what was inherited, or the new shell would still load the shim.
    defaults->set(ShellSetup::integrationKey, false);
    env.set("ZDOTDIR", shim().toUtf8());
    env.set("QUORTERM_TOKEN", "FROMPARENT");

    EXPECT_TRUE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    const QStringList shell = setup->launchEnvironment(
        catalog, {"TERM=xterm-256color", "COLORTERM=truecolor", "ZDOTDIR=" + shim(), "QUORTERM_TOKEN=FROMPARENT"},
        QStringLiteral("neon-tokyo"));
    // ZDOTDIR and the token are gone. COLORTERM stays in its place, because no integration entry
    // comes to replace it, and TERM_PROGRAM is added at the end.
    EXPECT_EQ(shell, (QStringList{"TERM=xterm-256color", "COLORTERM=truecolor", "TERM_PROGRAM=QuorTerm"}));
    // Nothing is prepared for a shell that will not use it.
    EXPECT_FALSE(QFileInfo::exists(shim()));
    EXPECT_FALSE(QFileInfo::exists(state()));
}

TEST_F(ShellSetupFixture, LaunchEnvironmentEndsWithTheIntegration)
{
    const QStringList base{"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=en_US.UTF-8", "HOME=" + home()};
    const QStringList shell = setup->launchEnvironment(catalog, base, QStringLiteral("neon-tokyo"));
    // Of the four base entries COLORTERM is dropped, which leaves 3. TERM_PROGRAM adds 1 and the
    // integration 13, so the list has 17.
    ASSERT_EQ(shell.size(), 3 + 1 + ShellSetup::integrationEntryCount);
    EXPECT_EQ(shell.mid(0, 4),
              (QStringList{"TERM=xterm-256color", "LANG=en_US.UTF-8", "HOME=" + home(), "TERM_PROGRAM=QuorTerm"}));
    EXPECT_EQ(shell[4], "ZDOTDIR=" + shim());
    // The integration brings its own COLORTERM, so the one from the base must go. A name listed
    // twice would leave it to the reader of the environment which value counts.
    EXPECT_EQ(shell.filter(QRegularExpression(QStringLiteral("^COLORTERM="))), QStringList{"COLORTERM=truecolor"});
    EXPECT_EQ(shell.constLast(), "COLORTERM=truecolor");
}

TEST_F(ShellSetupFixture, OwnShellsPassTheUsersFolderOn)
{
    // The program was started from one of its own shells.
    const QString userFolder = home() + QStringLiteral("/.config/zsh");
    QDir().mkpath(userFolder);
    // ZDOTDIR points at the shim here, so the user's real folder is known only from the saved
    // variable. Its trailing slash is removed on the way, which is why the expected value has
    // none.
    env.set("ZDOTDIR", shim().toUtf8());
    env.set("QUORTERM_ORIG_ZDOTDIR", (userFolder + u'/').toUtf8());
    EXPECT_EQ(valueOf(setup->environment(catalog, QStringLiteral("neon-tokyo")), "QUORTERM_ORIG_ZDOTDIR"), userFolder);
}

TEST_F(ShellSetupFixture, MissingResourcesGiveNoIntegration)
{
    // The check for resources comes before anything is written, so the state folder gets no
    // prompt-theme file either.
    setup->probes.zshSource = root.filePath(QStringLiteral("nowhere"));
    EXPECT_EQ(setup->zshSource(), std::nullopt);
    EXPECT_TRUE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(state() + QStringLiteral("/prompt-theme")));
}

TEST_F(ShellSetupFixture, UnmakeableFoldersDisableTheIntegrationAndAreRetried)
{
    // A plain file where the support folder should be.
    QDir().mkpath(dataHome());
    // With a file at this path neither the zsh nor the state folder can be made below it.
    writeFile(support(), "not a folder");
    QString logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the local
    // string. It reaches it through this static pointer instead.
    static QString* sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (sink)
                *sink += m + u'\n';
        });
    const QStringList entries = setup->environment(catalog, QStringLiteral("neon-tokyo"));
    // The old handler returns before the checks, and the pointer is cleared because the string it
    // points to ends with this test.
    qInstallMessageHandler(previous);
    sink = nullptr;

    EXPECT_TRUE(entries.isEmpty());
    EXPECT_TRUE(logged.startsWith(QStringLiteral("QuorTerm shell integration disabled: "))) << logged.toStdString();
    EXPECT_FALSE(setup->shimCopied());

    // A failure is not remembered. shimCopied() stayed false, so the same setup tries again on its
    // next call and succeeds once the file is out of the way.
    QFile::remove(support());
    EXPECT_EQ(setup->environment(catalog, QStringLiteral("neon-tokyo")).size(), ShellSetup::integrationEntryCount);
    EXPECT_TRUE(setup->shimCopied());
}

TEST_F(ShellSetupFixture, DevelopmentCopyUsesItsOwnFolders)
{
    // The setup was already made under the default identity in SetUp(). The paths below therefore
    // hold only if the folder names are worked out at the call and not kept from construction.
    // TearDown() resets the identity for later tests.
    AppIdentity::configure(QStringLiteral("studio.zelvane.QuorTerm.dev"));
    const QString dev = dataHome() + QStringLiteral("/QuorTerm-Dev");
    const QStringList entries = setup->environment(catalog, QStringLiteral("neon-tokyo"));
    EXPECT_EQ(valueOf(entries, "ZDOTDIR"), dev + QStringLiteral("/zsh"));
    EXPECT_EQ(valueOf(entries, "QUORTERM_STATE_DIR"), dev + QStringLiteral("/state"));
    EXPECT_TRUE(QFileInfo::exists(dev + QStringLiteral("/zsh/quorterm-integration.zsh")));
}
