/*
 * Runs the theme menu's actions against scripted dialogs and a recording link opener, then checks
 * both what the user was told and what happened to the files, the catalog and the store. A test
 * sets its answers first, runs the action through the Env, and reads the recorded alerts and
 * panels afterwards; an answer left unset acts as a cancel. Those records pile up within a test,
 * so one that runs several actions must clear them or index past the earlier entries. The account
 * name parsing at the top is tested on its own, with no dialogs.
 */
#include "core/theme/ThemeActions.h"

#include "ActionsTestSupport.h"
#include "core/shell/LinkOpener.h"
#include "core/theme/AccountName.h"
#include "core/theme/ThemeDialogs.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "support/ThemeTestDoubles.h"

#include <deque>

namespace {

// "message | informative | button, button" for one alert.
std::string describe(const ThemeDialogs::Alert& alert)
{
    // Flattening the alert lets one comparison cover its text and its buttons in order. An alert
    // with no buttons ends in a bare " | ", which the expected strings below must keep.
    return (alert.message + QStringLiteral(" | ") + alert.informative + QStringLiteral(" | ") +
            alert.buttons.join(QStringLiteral(", ")))
        .toStdString();
}

// Adds the two starting points these tests need besides user themes: an edited built-in saved
// through the library, and a file waiting in Downloads to be imported.
struct ThemeActionsTest : ActionsTest {
    // Keeps the built-in's id and changes only its name, which is enough for the catalog to count
    // it as modified. ASSERT_TRUE needs the void return type, and a failure leaves only this
    // helper: the calling test runs on.
    void overrideBuiltIn(const QString& id, const QString& name)
    {
        CyberTheme edited = builtIn(id);
        edited.name = name;
        ASSERT_TRUE(library->saveOverride(edited).ok());
    }

    // Returns the full path, so the result can serve directly as the open panel's answer.
    QString outside(const QString& name, const QByteArray& bytes)
    {
        const QString path = root.filePath(QStringLiteral("Downloads/") + name);
        put(path, bytes);
        return path;
    }
};

} // namespace

// The name is the text before the first comma, trimmed. If nothing is left, the login is used:
// ",,,' with login "ada" has an empty first field and so gives "ada". With both empty the result
// is empty too.
TEST(AccountName, TakesTheFirstFieldOfTheAccountCommentElseTheLogin)
{
    struct Case {
        QByteArray gecos;
        QByteArray login;
        const char* expected;
    };
    const Case cases[] = {
        {"Ada Lovelace,Room 1,555-1234,,", "ada", "Ada Lovelace"},
        {"  Ada Lovelace  ", "ada", "Ada Lovelace"},
        {"Zoë Ångström", "zoe", "Zoë Ångström"},
        {",,,", "ada", "ada"},
        {"", "ada", "ada"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountName::fromAccount(c.gecos, c.login).toStdString(), c.expected) << c.gecos.constData();
    // The real account differs from machine to machine, so only a property that holds for each of
    // them can be checked: no comma of the account comment survives.
    EXPECT_FALSE(AccountName::fullName().contains(u','));
}

TEST_F(ThemeActionsTest, ImportOffersThemeAndJSONFilesAndAppliesTheCopysID)
{
    // Takes the id "mine" before the import, so the file with the same id has to be stored as
    // "mine-2".
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    const QByteArray bytes = themeDocument(QStringLiteral("mine"), QStringLiteral("Also Mine"));
    dialogs.openAnswer = outside(QStringLiteral("mine.json"), bytes);
    // A list rather than a single string, so that a second call of the callback would also fail
    // the test.
    QStringList applied;

    ThemeActions::importTheme(*env, [&](const QString& id) { applied << id; });

    // An ASSERT, because the lines below index the first entry and must not run on an empty
    // record.
    ASSERT_EQ(dialogs.opened.size(), 1u);
    EXPECT_EQ(dialogs.opened[0].message, QStringLiteral("Import a QuorTerm .quortheme file"));
    EXPECT_EQ(dialogs.opened[0].nameFilters,
              (QStringList{QStringLiteral("QuorTerm theme (*.quortheme)"), QStringLiteral("JSON (*.json)")}));
    // The callback must get the id the copy was stored under. Passing on the file's own "mine"
    // would apply the older theme instead.
    EXPECT_EQ(applied, QStringList{QStringLiteral("mine-2")});
    EXPECT_EQ(loaded(QStringLiteral("mine-2")).name, QStringLiteral("Also Mine"));
    // Importing copies: the chosen file keeps its exact bytes, including the id that was changed
    // in the copy.
    EXPECT_EQ(contents(*dialogs.openAnswer), bytes);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ThemeActionsTest, AFailedImportNamesTheFileAndTheProblem)
{
    dialogs.openAnswer = outside(QStringLiteral("bad.quortheme"), "{ nope");
    bool applied = false;

    ThemeActions::importTheme(*env, [&](const QString&) { applied = true; });

    EXPECT_FALSE(applied);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The alert names the file with its extension but without its folder.
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("Couldn't import \u201Cbad.quortheme\u201D"));
    // Only the start is compared, which leaves the wording of the parse error that follows free to
    // change.
    EXPECT_TRUE(dialogs.shown[0].informative.startsWith(QStringLiteral("Not valid JSON: ")));
    EXPECT_TRUE(dialogs.shown[0].buttons.isEmpty());
    EXPECT_TRUE(themeFiles().isEmpty());
}

// No answer is set anywhere in this test, so each action meets a cancelled panel or question. The
// state is captured first and compared once after all five have run.
TEST_F(ThemeActionsTest, CancellingAnyDialogChangesNothing)
{
    const CyberTheme mine = userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    // Without an override the two restore actions would return without asking, and their cancel
    // path would not be reached.
    overrideBuiltIn(QStringLiteral("matrix"), QStringLiteral("My Rain"));
    store->setThemeID(QStringLiteral("mine"));
    const qint64 revision = library->revision();
    const QStringList files = themeFiles();

    struct Case {
        const char* what;
        std::function<void()> run;
        // Alerts expected from the action. Import and export are cancelled in the file panel
        // itself, which is not an alert, so they count 0.
        std::size_t questions;
    };
    bool applied = false;
    const Case cases[] = {
        {"import", [&] { ThemeActions::importTheme(*env, [&](const QString&) { applied = true; }); }, 0},
        {"export", [&] { ThemeActions::exportTheme(*env, mine); }, 0},
        {"delete", [&] { EXPECT_FALSE(ThemeActions::confirmDelete(*env, mine, *store)); }, 1},
        {"restore", [&] { ThemeActions::confirmRestore(*env, QStringLiteral("matrix")); }, 1},
        {"restore all", [&] { ThemeActions::confirmRestoreAll(*env); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.shown.clear();
        c.run();
        EXPECT_EQ(dialogs.shown.size(), c.questions);
    }
    EXPECT_FALSE(applied);
    EXPECT_EQ(library->revision(), revision);
    EXPECT_EQ(themeFiles(), files);
    EXPECT_TRUE(catalog().isModified(QStringLiteral("matrix")));
    EXPECT_EQ(store->themeID(), QStringLiteral("mine"));
    // Choosing a theme with setThemeID above does not move the store's revision, so 0 here means
    // the cancelled delete did not touch it either.
    EXPECT_EQ(store->revision(), 0);
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("Downloads"))).isEmpty());
}

TEST_F(ThemeActionsTest, ExportProposesTheIDAndWritesTheWholeTheme)
{
    const CyberTheme neon = builtIn(QStringLiteral("neon-tokyo"));
    dialogs.saveAnswer = root.filePath(QStringLiteral("chosen.quortheme"));

    ThemeActions::exportTheme(*env, neon);

    ASSERT_EQ(dialogs.saved.size(), 1u);
    EXPECT_EQ(dialogs.saved[0].proposedName, QStringLiteral("neon-tokyo.quortheme"));
    EXPECT_EQ(dialogs.saved[0].nameFilters, QStringList{QStringLiteral("QuorTerm theme (*.quortheme)")});
    // Comparing with the codec's own output shows that the whole theme is written, without
    // repeating the format here.
    EXPECT_EQ(contents(*dialogs.saveAnswer), ThemeCodec::encode(neon).value());
    EXPECT_TRUE(dialogs.shown.empty());

    // The parent folder does not exist, so the write fails. The first export showed no alert,
    // which makes the failure the only entry in the record.
    dialogs.saveAnswer = root.filePath(QStringLiteral("no/such/folder/x.quortheme"));
    ThemeActions::exportTheme(*env, neon);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("Export failed"));
    EXPECT_TRUE(
        dialogs.shown[0].informative.startsWith(QStringLiteral("The file \u201Cx.quortheme\u201D couldn't be saved")));
}

TEST_F(ThemeActionsTest, OpenFolderCreatesTheFolderAndShowsIt)
{
    // Removed first, so that a folder found afterwards can only have been made by the action.
    QDir(themesPath()).removeRecursively();

    ThemeActions::openFolder(*env);

    EXPECT_TRUE(QFileInfo(themesPath()).isDir());
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(library->folder()));
}

// The copy's id and name are those of the current theme with "-custom" and " Custom" added. Both
// cases share one library, and their ids differ, so no number is appended.
TEST_F(ThemeActionsTest, NewFromCurrentIsACustomCopyByTheUser)
{
    struct Case {
        CyberTheme current;
        const char* id;
        const char* name;
    };
    const Case cases[] = {
        {builtIn(QStringLiteral("neon-tokyo")), "neon-tokyo-custom", "Neon Tokyo Custom"},
        {userTheme(QStringLiteral("mine"), QStringLiteral("Mine")), "mine-custom", "Mine Custom"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> id = ThemeActions::newFromCurrent(*env, c.current);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(id->toStdString(), c.id);
        const CyberTheme created = loaded(*id);
        EXPECT_EQ(created.name.toStdString(), c.name);
        // The user is credited whichever theme was copied, a shipped one or their own.
        EXPECT_EQ(created.author, QStringLiteral("Ada Lovelace"));
        // A copy that kept the built-in flag could not be deleted again, since confirmDelete turns
        // flagged themes away.
        EXPECT_FALSE(created.isBuiltIn);
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ThemeActionsTest, NewFromCurrentThatCannotBeWrittenSaysSo)
{
    // A folder cannot be created below a regular file, so this fails whatever rights the test runs
    // with.
    const QString blocker = root.filePath(QStringLiteral("blocker"));
    put(blocker, "a file where the folder should be");
    ThemeLibrary blocked(blocker + QStringLiteral("/Themes"));
    // Shares the fixture's dialogs, so the alert lands in the record checked below; the library
    // and the user name are the test's own.
    const ThemeActions::Env blockedEnv{blocked, dialogs, opener, QStringLiteral("Ada")};

    EXPECT_FALSE(ThemeActions::newFromCurrent(blockedEnv, builtIn(QStringLiteral("neon-tokyo"))).has_value());

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(describe(dialogs.shown[0]),
              "Couldn't create theme | The folder \u201CThemes\u201D couldn't be created | ");
}

// Deleting "doomed" while it is current moves the store to "neon-tokyo"; while "matrix" is
// current, "matrix" stays.
TEST_F(ThemeActionsTest, DeletingMovesTheCurrentThemeToTheFirstBuiltInOnlyWhenItWasCurrent)
{
    struct Case {
        const char* current;
        const char* after;
    };
    const Case cases[] = {
        {"doomed", "neon-tokyo"},
        {"matrix", "matrix"},
    };
    for (const Case& c : cases) {
        // Created anew in each round, because the round before deleted it.
        const CyberTheme doomed = userTheme(QStringLiteral("doomed"), QStringLiteral("Doomed"));
        store->setThemeID(QString::fromLatin1(c.current));
        // Read after setThemeID, so the difference below belongs to the delete alone.
        const int revision = store->revision();
        dialogs.shown.clear();
        // Answers are button indexes: 0 is the first button, here Delete.
        dialogs.answers = {0};

        EXPECT_TRUE(ThemeActions::confirmDelete(*env, doomed, *store));

        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(describe(dialogs.shown[0]),
                  "Delete \u201CDoomed\u201D? | The theme file is moved out of your Themes folder for good. Built-in "
                  "themes are not affected. | Delete, Cancel");
        EXPECT_FALSE(QFileInfo::exists(themePath(QStringLiteral("doomed.quortheme"))));
        EXPECT_EQ(store->themeID().toStdString(), c.after);
        // The revision goes up by one in both rounds, so it follows the deletion and not a change
        // of the current theme.
        EXPECT_EQ(store->revision(), revision + 1);
    }
}

// Two barriers are tested. A theme flagged as built-in is refused before any question; with the
// flag cleared the question is asked and confirmed, and the deletion itself then fails because the
// id is a built-in's.
TEST_F(ThemeActionsTest, DeleteRefusesBuiltInsWithoutChangingTheStore)
{
    store->setThemeID(QStringLiteral("matrix"));
    EXPECT_FALSE(ThemeActions::confirmDelete(*env, builtIn(QStringLiteral("matrix")), *store));
    EXPECT_TRUE(dialogs.shown.empty()) << "a built-in is not even asked about";

    CyberTheme unflagged = builtIn(QStringLiteral("matrix"));
    unflagged.isBuiltIn = false;
    dialogs.answers = {0};
    EXPECT_FALSE(ThemeActions::confirmDelete(*env, unflagged, *store));
    // The question comes first and the error second, hence the index 1 below.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(describe(dialogs.shown[1]), "Couldn't delete theme | Built-in themes can't be deleted | ");
    EXPECT_EQ(store->themeID(), QStringLiteral("matrix"));
    EXPECT_EQ(store->revision(), 0);
}

// The first three calls must stay silent: an unmodified built-in, an unknown id and a user theme
// have no edits to discard.
TEST_F(ThemeActionsTest, RestoreAsksOnlyAboutAModifiedBuiltIn)
{
    ThemeActions::confirmRestore(*env, QStringLiteral("matrix"));
    ThemeActions::confirmRestore(*env, QStringLiteral("no-such-theme"));
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    ThemeActions::confirmRestore(*env, QStringLiteral("mine"));
    EXPECT_TRUE(dialogs.shown.empty());

    overrideBuiltIn(QStringLiteral("matrix"), QStringLiteral("My Rain"));
    dialogs.answers = {0};
    ThemeActions::confirmRestore(*env, QStringLiteral("matrix"));

    // The question uses the shipped name "Green Rain", the one the user gets back, and not the
    // edited "My Rain".
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(describe(dialogs.shown[0]),
              "Restore \u201CGreen Rain\u201D to its default? | Your edits to this built-in theme will be discarded. "
              "Your own themes are not affected. | Restore Default, Cancel");
    EXPECT_FALSE(catalog().isModified(QStringLiteral("matrix")));
}

TEST_F(ThemeActionsTest, RestoreAllNamesTheShippedThemesInOrder)
{
    ThemeActions::confirmRestoreAll(*env);
    EXPECT_TRUE(dialogs.shown.empty());

    overrideBuiltIn(QStringLiteral("neon-tokyo"), QStringLiteral("Zebra"));
    // No answer is set, so this one is cancelled and the first override is still there for the
    // second question.
    ThemeActions::confirmRestoreAll(*env);
    overrideBuiltIn(QStringLiteral("matrix"), QStringLiteral("Alpha"));
    dialogs.answers = {0};
    ThemeActions::confirmRestoreAll(*env);

    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(describe(dialogs.shown[0]),
              "Restore all built-in themes? | Discards your edits to 1 built-in theme: Neon Tokyo. Your own themes "
              "are not affected. | Restore All, Cancel");
    // Green Rain is listed first although neon-tokyo precedes matrix in the catalog, and the
    // edited names "Alpha" and "Zebra" do not appear. The count also switches "theme" to "themes".
    EXPECT_EQ(describe(dialogs.shown[1]),
              "Restore all built-in themes? | Discards your edits to 2 built-in themes: Green Rain, Neon Tokyo. Your "
              "own themes are not affected. | Restore All, Cancel");
    EXPECT_TRUE(catalog().overrides().isEmpty());
    // The catalog and the disk are checked separately, as an override file left behind would not
    // show in the catalog's memory.
    EXPECT_TRUE(QDir(library->overridesFolder()).isEmpty());
}
