/*
 * Checks how the integration folder is put in place and how such a folder is told from the user's
 * own zsh folder. The first environment() call on a setup replaces the copy in the data folder
 * with the current resources. Later calls on that setup copy again only when the main script is
 * gone, and a new setup starts over. The last two tests cover static path rules: isShimZdotdir()
 * judges one path, and origZdotdir() finds the user's folder while passing over integration
 * folders.
 */
#include "ShellSetupFixture.h"
#include "core/term/ShellSetup.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// Every file under a folder (hidden ones too) by relative path, with its bytes.
QMap<QString, QByteArray> tree(const QString& folder)
{
    // Two trees are equal only when both the relative paths and the bytes agree, so one comparison
    // finds missing, extra and changed files.
    QMap<QString, QByteArray> files;
    const QDir base(folder);
    // Without QDir::Hidden the dot files, such as .zshrc, would be left out and a copy that lost
    // them would still compare equal.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened stays in the map under a marker, so it is not mistaken for
        // one that does not exist.
        files.insert(base.relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
    }
    return files;
}

} // namespace

TEST_F(ShellSetupFixture, FirstShellOfARunReplacesTheOldCopy)
{
    // The first leftover shares its name with a resource and must get new content. The second has
    // no counterpart and must disappear, so copying over the old folder without clearing it would
    // not be enough.
    writeFile(shim() + QStringLiteral("/quorterm-integration.zsh"), "# last year's script\n");
    writeFile(shim() + QStringLiteral("/stale.zsh"), "# gone in this release\n");

    ASSERT_EQ(setup->environment(catalog, QStringLiteral("neon-tokyo")).size(), ShellSetup::integrationEntryCount);
    EXPECT_TRUE(setup->shimCopied());
    const QMap<QString, QByteArray> copied = tree(shim());
    EXPECT_EQ(copied, tree(source()));
    EXPECT_TRUE(copied.contains(QStringLiteral(".zshrc")));
    EXPECT_TRUE(copied.contains(QStringLiteral("functions/quor")));
    EXPECT_FALSE(copied.contains(QStringLiteral("stale.zsh")));
    // Nothing of the swap is left beside it.
    EXPECT_EQ(QDir(support()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"state", "zsh"}));
}

TEST_F(ShellSetupFixture, LaterShellsCopyOnlyWhenTheMainScriptWentMissing)
{
    ASSERT_FALSE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    // A new copy would wipe this file, so its survival shows that the second call did not copy.
    writeFile(shim() + QStringLiteral("/marker"), "still the first copy");
    writeFile(source() + QStringLiteral("/quorterm-integration.zsh"), "# updated meanwhile\n");

    // The changed resource is ignored for the rest of the run: the shim still has "# main" and not
    // the newer text.
    ASSERT_FALSE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    EXPECT_EQ(readFile(shim() + QStringLiteral("/marker")), "still the first copy");
    EXPECT_EQ(readFile(shim() + QStringLiteral("/quorterm-integration.zsh")), "# main\n");

    // A missing main script is what brings on another copy. The whole folder is replaced and not
    // just this file, so the marker goes as well and the newer resource arrives.
    QFile::remove(shim() + QStringLiteral("/quorterm-integration.zsh"));
    ASSERT_FALSE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    EXPECT_EQ(tree(shim()), tree(source()));
    EXPECT_EQ(readFile(shim() + QStringLiteral("/quorterm-integration.zsh")), "# updated meanwhile\n");
}

TEST_F(ShellSetupFixture, ANewRunCopiesAgain)
{
    ASSERT_FALSE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    writeFile(source() + QStringLiteral("/quorterm-integration.zsh"), "# the next release\n");

    // What a program restart looks like: a fresh setup.
    setup = makeSetup();
    // The flag belongs to the setup object and is not worked out from the disk, where the earlier
    // copy still lies complete. That is why the next call copies although the main script is
    // present.
    EXPECT_FALSE(setup->shimCopied());

    ASSERT_FALSE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    EXPECT_EQ(readFile(shim() + QStringLiteral("/quorterm-integration.zsh")), "# the next release\n");
}

TEST_F(ShellSetupFixture, ALinkInPlaceOfTheFolderIsReplacedNotEmptied)
{
    // The shim path is a link to a folder of the user's. Clearing the old copy through the link
    // would delete their .zshrc, so the link itself has to be removed.
    const QString users = home() + QStringLiteral("/dotfiles");
    writeFile(users + QStringLiteral("/.zshrc"), "# the user's own\n");
    QDir().mkpath(support());
    ASSERT_TRUE(QFile::link(users, shim()));

    ASSERT_FALSE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    EXPECT_EQ(readFile(users + QStringLiteral("/.zshrc")), "# the user's own\n");
    // Needs its own check, because listing a folder through a link shows the target's files and
    // the tree comparison alone could not tell.
    EXPECT_FALSE(QFileInfo(shim()).isSymLink());
    EXPECT_EQ(tree(shim()), tree(source()));
}

TEST_F(ShellSetupFixture, BuildTreeFindsTheSourceResources)
{
    // Without a path from the probe the setup has to find the resources by itself. The result is
    // accepted only if it holds the main script, and the copy made from it must include the dot
    // files too.
    setup->probes.zshSource = std::nullopt;
    const std::optional<QString> found = setup->zshSource();
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(QFileInfo(*found + QStringLiteral("/quorterm-integration.zsh")).isFile()) << found->toStdString();

    ASSERT_FALSE(setup->environment(catalog, QStringLiteral("neon-tokyo")).isEmpty());
    EXPECT_TRUE(QFileInfo(shim() + QStringLiteral("/quorterm-integration.zsh")).isFile());
    EXPECT_TRUE(QFileInfo(shim() + QStringLiteral("/.zshrc")).isFile());
}

TEST_F(ShellSetupFixture, IntegrationFoldersAreRecognised)
{
    QDir().mkpath(root.filePath(QStringLiteral("elsewhere")));
    const QString withScript = root.filePath(QStringLiteral("elsewhere/shim"));
    // The path around this folder matches none of the known places, so the script inside is the
    // only reason it counts.
    writeFile(withScript + QStringLiteral("/quorterm-integration.zsh"), "#\n");

    struct Case {
        QString path;
        bool expected;
    };
    // A path counts for either of two reasons: the main script lies in it, or its form is that of
    // a known place. The folders under the data home are not created in this test, so they match
    // by form alone. Whole path parts are compared, so "zsh-old" and "myquorterm" do not match,
    // while a folder below a known one, as in "zsh/lib", does.
    const std::vector<Case> cases{
        {"", false},
        {"/", false},
        {"//", false},
        {"/.", false},
        // A folder that holds the main script, however it is written.
        {withScript, true},
        {withScript + "/", true},
        {withScript + "/./../shim", true},
        // Known places, in any letter case.
        {"/Users/ana/Library/Application Support/QuorTerm/zsh", true},
        {"/users/ana/library/application support/quorterm-dev/zsh/", true},
        {"/Applications/QuorTerm.app/Contents/Resources/zsh", true},
        {"/APPLICATIONS/QUORTERM.APP/CONTENTS/RESOURCES/ZSH/", true},
        {"/opt/QuorTerm/shell/zsh", true},
        {"/opt/quorterm/shell/zsh/lib", true},
        {"/usr/share/quorterm/zsh", true},
        {"/usr/local/share/QuorTerm/zsh/", true},
        {"/home/ana/.local/share/QuorTerm/zsh", true},
        {"/home/ana/.local/share/QuorTerm-Dev/zsh", true},
        {"~/.local/share/QuorTerm/zsh", true},
        {dataHome() + "/QuorTerm/zsh", true},
        {dataHome() + "/quorterm-dev/ZSH/", true},
        // Look-alikes and the user's own folders.
        {dataHome() + "/QuorTerm/zshrc", false},
        {dataHome() + "/QuorTerm", false},
        {"/usr/share/quorterm/zsh-old", false},
        {"/usr/share/myquorterm/zsh", false},
        {"/home/ana/.zsh", false},
        {"/home/ana", false},
        {home(), false},
        {"~", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ShellSetup::isShimZdotdir(c.path), c.expected);
    }
}

TEST_F(ShellSetupFixture, UsersOwnFolderSkipsIntegrationFolders)
{
    // Neither of these folders holds a script here, so both are recognised by their path. The odd
    // letter case of the second must not matter.
    const QString shimPath = dataHome() + QStringLiteral("/QuorTerm/zsh");
    const QString bundle = QStringLiteral("/Applications/QuorTerm.app/contents/resources/ZSH");
    struct Case {
        const char* name;
        std::optional<QByteArray> orig;
        std::optional<QByteArray> zdotdir;
        QString expected;
    };
    // The saved variable is tried first, then ZDOTDIR, then the home folder, and an empty or shim
    // value is passed over at each step. In "/srv/ana/./zsh/../zdot/" the dot is dropped, "zsh"
    // and ".." cancel out and the last slash goes, which leaves /srv/ana/zdot. The root folder is
    // a valid answer and does not count as empty.
    const std::vector<Case> cases{
        {"neither set", std::nullopt, std::nullopt, home()},
        {"both empty", "", "", home()},
        {"the saved folder, standardised", "/srv/ana/./zsh/../zdot/", std::nullopt, "/srv/ana/zdot"},
        {"the saved folder wins", "/srv/ana/zdot", "/srv/other", "/srv/ana/zdot"},
        {"an inherited shim is skipped", shimPath.toUtf8(), "/srv/ana/zdot", "/srv/ana/zdot"},
        {"two shims leave the home folder", shimPath.toUtf8(), shimPath.toUtf8(), home()},
        {"a bundle's resources are a shim", std::nullopt, bundle.toUtf8(), home()},
        {"a tilde is expanded", std::nullopt, "~/zdot", home() + "/zdot"},
        {"the root folder is the user's", std::nullopt, "/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv local;
        // Both variables are set or unset in every round, so no case sees a value from the one
        // before.
        local.set("QUORTERM_ORIG_ZDOTDIR", c.orig);
        local.set("ZDOTDIR", c.zdotdir);
        EXPECT_EQ(ShellSetup::origZdotdir(), c.expected);
    }
}
