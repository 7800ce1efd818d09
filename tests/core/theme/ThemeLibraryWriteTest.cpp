/*
 * Runs the theme library's writing calls against real folders and checks what each call leaves
 * behind. A test puts files in place, reloads the library so that the catalog knows them, makes
 * the call, and then compares the returned result, the files on disk, the catalog and the revision
 * counter. The counter shows whether a call changed anything: a refused save leaves it alone,
 * while a successful one raises it. Ids and file names are kept apart throughout, because a theme
 * may live in a file not named after its id and a file may exist that holds no loadable theme.
 */
#include "LibraryTestSupport.h"

#include <QSignalSpy>

namespace {

// Gives the text as a UTF-8 std::string, so it compares directly with the expected strings in the
// case tables, including their dashes, and prints readably when a check fails.
std::string problemOf(const ThemeError& error)
{
    return error.description().toStdString();
}

struct LibraryWriteTest : LibraryTest {
    // A user theme read from its own file, as the catalog hands it out.
    CyberTheme userTheme(const QString& file, const QString& id, const QString& name)
    {
        // The order matters: the file must exist before the reload, and the theme can be looked up
        // by id only after it. Tests that count revisions read the counter after this helper
        // returns, so this reload is not part of their count.
        putTheme(file, themeDocument(id, name));
        library->reload();
        return loaded(id);
    }
};

} // namespace

TEST_F(LibraryWriteTest, SaveWritesAValidatedThemeAndReloads)
{
    CyberTheme mine = userTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    // Changes only the copy in memory. The file and the catalog keep the old colour until save()
    // writes it and reloads, which is what the last check of this block relies on.
    mine.primary = 0x123456;
    const qint64 before = library->revision();

    const ThemeResult<QUrl> saved = library->save(mine);

    ASSERT_TRUE(saved.ok()) << problemOf(saved.error());
    // The theme goes back to the file it was read from, and the result is that file's URL.
    EXPECT_EQ(saved.value(), QUrl::fromLocalFile(themePath(QStringLiteral("mine.quortheme"))));
    EXPECT_EQ(library->revision(), before + 1);
    EXPECT_EQ(loaded(QStringLiteral("mine")).primary, 0x123456u);

    // A file without an id keeps its own name when saved again.
    putTheme(QStringLiteral("My Theme.quortheme"), themeDocument(std::nullopt));
    library->reload();
    // With no id in the file, the id comes from the file name: "My Theme" becomes "my-theme".
    // Saving under that id must still find the original file.
    EXPECT_TRUE(library->save(loaded(QStringLiteral("my-theme"))).ok());
    // Two entries prove that no extra "my-theme.quortheme" appeared. The listing is
    // case-sensitive, so the capital M comes first.
    EXPECT_EQ(themeFiles(), (QStringList{QStringLiteral("My Theme.quortheme"), QStringLiteral("mine.quortheme")}));
}

TEST_F(LibraryWriteTest, SaveRefusesWhatItMustNotWrite)
{
    // Three occupied file names. In the first two the id inside differs from the file name, and
    // the third cannot be parsed, so it takes up a name on disk without being in the catalog.
    putTheme(QStringLiteral("Hand Named.quortheme"), themeDocument(QStringLiteral("other")));
    putTheme(QStringLiteral("taken.quortheme"), themeDocument(QStringLiteral("something-else")));
    putTheme(QStringLiteral("broken.quortheme"), "{ not a theme");
    library->reload();

    // Builds a theme that has no file of its own. With sourcePath cleared, save() has to derive
    // the file name from the id, which is where the clashes below come from; with the path left
    // in, it could simply rewrite its old file.
    auto theme = [&](const QString& id, bool builtIn = false) {
        CyberTheme out = builtIn ? catalog().find(id).value() : loaded(QStringLiteral("other"));
        out.id = id;
        out.isBuiltIn = builtIn;
        out.sourcePath.reset();
        return out;
    };
    // Carries a built-in's id with the flag cleared, so only a check of the id itself can refuse
    // it.
    CyberTheme notBuiltInAnyMore = theme(QStringLiteral("neon-tokyo"), true);
    notBuiltInAnyMore.isBuiltIn = false;
    CyberTheme badGlow = theme(QStringLiteral("glowing"));
    // The limit is 1. The id "glowing" is free and usable, so the value is the only ground for
    // refusing this theme.
    badGlow.glow = 2;

    struct Case {
        const char* what;
        CyberTheme theme;
        std::string problem;
    };
    // The expected texts also fix which check speaks up. "taken" and "broken" are refused for the
    // file name alone, since no loaded theme has either id.
    const Case cases[] = {
        {"a built-in id, whatever the flag says", notBuiltInAnyMore,
         "\"neon-tokyo\" is a built-in theme id \u2014 use Save (override) or Duplicate"},
        {"a hand-named file holding another id", theme(QStringLiteral("taken")),
         "\"taken.quortheme\" already exists in the Themes folder \u2014 use Duplicate to save under a new name"},
        {"a file that failed to load", theme(QStringLiteral("broken")),
         "\"broken.quortheme\" already exists in the Themes folder \u2014 use Duplicate to save under a new name"},
        {"an empty id would name the file \".quortheme\"", theme(QString()),
         "\"\" is not a usable theme id \u2014 use Duplicate to save it under a new name"},
        {"an id that reads back as another", theme(QStringLiteral("../Escape")),
         "\"../Escape\" is not a usable theme id \u2014 use Duplicate to save it under a new name"},
        {"an invalid theme", badGlow, "effects.glow must be between 0 and 1 (got 2.0)"},
    };
    // Taken before the loop, to show afterwards that a refused save did not touch the file it
    // would have replaced.
    const QByteArray takenBefore = contents(themePath(QStringLiteral("taken.quortheme")));
    const qint64 revision = library->revision();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ThemeResult<QUrl> saved = library->save(c.theme);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(problemOf(saved.error()), c.problem);
    }
    // A refusal must not count as a change, so the counter stays where it was after all the cases.
    EXPECT_EQ(library->revision(), revision);
    EXPECT_EQ(contents(themePath(QStringLiteral("taken.quortheme"))), takenBefore);
    EXPECT_EQ(contents(themePath(QStringLiteral("broken.quortheme"))), QByteArray("{ not a theme"));
    EXPECT_EQ(themeFiles().size(), 3);
    // Looks for a file that the "../" in the id could have placed outside the themes folder.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Escape.quortheme"))));
}

// An id is free only if neither a theme in the catalog nor a file on disk uses it. The wanted id
// is the name in lower case with hyphens; if it is taken, numbers are tried from 2 upwards.
TEST_F(LibraryWriteTest, UniqueIDsSkipTheCatalogAndTheFilesOnDisk)
{
    // Blocks "night-owl" through its file name only, as the content does not load. The next file
    // does the opposite: it blocks "mine" through the id inside, while its file name is unrelated.
    putTheme(QStringLiteral("night-owl.quortheme"), "not loadable");
    putTheme(QStringLiteral("Hand.quortheme"), themeDocument(QStringLiteral("mine")));
    library->reload();

    struct Case {
        QString name;
        const char* id;
    };
    // "Neon Tokyo" collides with a built-in and gets "-2", while "Fresh Name" collides with
    // nothing and stays unnumbered. Names that leave no usable characters, and the empty name,
    // share the fallback "user-theme".
    const Case cases[] = {
        {QStringLiteral("Neon Tokyo"), "neon-tokyo-2"}, {QStringLiteral("Mine"), "mine-2"},
        {QStringLiteral("Night Owl"), "night-owl-2"},   {QStringLiteral("Fresh Name"), "fresh-name"},
        {QStringLiteral("!!!"), "user-theme"},          {QString(), "user-theme"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(library->uniqueID(c.name).toStdString(), c.id) << c.name.toStdString();

    // There is no reload after these two files, so uniqueID() has to look at the folder itself.
    // "neon-tokyo" is built in and "neon-tokyo-2" is now a file, which leaves "neon-tokyo-3"; the
    // fallback id is numbered in the same way.
    putTheme(QStringLiteral("neon-tokyo-2.quortheme"), "");
    putTheme(QStringLiteral("user-theme.quortheme"), "");
    EXPECT_EQ(library->uniqueID(QStringLiteral("Neon Tokyo")), QStringLiteral("neon-tokyo-3"));
    EXPECT_EQ(library->uniqueID(QStringLiteral("???")), QStringLiteral("user-theme-2"));
}

TEST_F(LibraryWriteTest, DuplicateNamesTheCopyAndGivesItAFreeID)
{
    const CyberTheme mine = userTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    // Left behind by hand under the id the next copy would get; it must survive.
    putTheme(QStringLiteral("neon-tokyo-custom-2.quortheme"), "broken");

    struct Case {
        CyberTheme source;
        std::optional<QString> name;
        const char* id;
        const char* newName;
    };
    // The order of the cases matters, because the copies pile up. The first takes
    // "neon-tokyo-custom"; the second finds that taken and "-2" blocked by the broken file, so it
    // gets "-3". Only the id is made unique: both copies are called "Neon Tokyo Custom". Without a
    // given name a built-in gains "Custom" and a user theme gains "Copy".
    const Case cases[] = {
        {builtIn(QStringLiteral("neon-tokyo")), std::nullopt, "neon-tokyo-custom", "Neon Tokyo Custom"},
        {builtIn(QStringLiteral("neon-tokyo")), std::nullopt, "neon-tokyo-custom-3", "Neon Tokyo Custom"},
        {mine, std::nullopt, "mine-copy", "Mine Copy"},
        {mine, QStringLiteral("Given"), "given", "Given"},
    };
    for (const Case& c : cases) {
        const ThemeResult<CyberTheme> copy = library->duplicate(c.source, c.name);
        ASSERT_TRUE(copy.ok()) << problemOf(copy.error());
        EXPECT_EQ(copy->id.toStdString(), c.id);
        EXPECT_EQ(copy->name.toStdString(), c.newName);
        // A copy of a built-in must become an ordinary user theme, or it could not be renamed or
        // deleted later.
        EXPECT_FALSE(copy->isBuiltIn);
        EXPECT_EQ(copy->sourcePath, themePath(QString::fromLatin1(c.id) + QStringLiteral(".quortheme")));
        EXPECT_EQ(copy->primary, c.source.primary);
        EXPECT_EQ(copy->ansi(), c.source.ansi());
    }
    EXPECT_EQ(contents(themePath(QStringLiteral("neon-tokyo-custom-2.quortheme"))), QByteArray("broken"));
}

TEST_F(LibraryWriteTest, RenameKeepsOrMovesTheFile)
{
    struct Case {
        const char* what;
        QString file;
        QString id;
        QString newName;
        const char* newID;
        const char* newFile;
        // How far the revision rises. Rewriting in place counts once; moving to a new file counts
        // twice, which matches one step for a save and one for a delete.
        qint64 revisions;
    };
    const Case cases[] = {
        {"same id: the same file is rewritten", QStringLiteral("Owl File.quortheme"), QStringLiteral("night-owl"),
         QStringLiteral("  Night Owl  "), "night-owl", "Owl File.quortheme", 1},
        {"new id: a new file, the old one removed", QStringLiteral("day.quortheme"), QStringLiteral("day"),
         QStringLiteral("Night Owl"), "night-owl", "night-owl.quortheme", 2},
        {"a taken id gets a number", QStringLiteral("day.quortheme"), QStringLiteral("day"),
         QStringLiteral("Neon Tokyo"), "neon-tokyo-2", "neon-tokyo-2.quortheme", 2},
        {"a name without letters gets the fallback id", QStringLiteral("day.quortheme"), QStringLiteral("day"),
         QStringLiteral("!!!"), "user-theme", "user-theme.quortheme", 2},
        {"the fallback id renamed to another such name keeps its file", QStringLiteral("user-theme.quortheme"),
         QStringLiteral("user-theme"), QStringLiteral("???"), "user-theme", "user-theme.quortheme", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left. Otherwise "night-owl.quortheme" from one case would
        // occupy the id the next one expects, and it would get a number.
        QDir(themesPath()).removeRecursively();
        const CyberTheme theme = userTheme(c.file, c.id, QStringLiteral("Old"));
        const qint64 before = library->revision();

        const ThemeResult<CyberTheme> renamed = library->rename(theme, c.newName);

        ASSERT_TRUE(renamed.ok()) << problemOf(renamed.error());
        // Blanks around the name are dropped before it is stored: "  Night Owl  " becomes "Night
        // Owl".
        EXPECT_EQ(renamed->name, c.newName.trimmed());
        EXPECT_EQ(renamed->id.toStdString(), c.newID);
        EXPECT_EQ(renamed->sourcePath, themePath(QString::fromUtf8(c.newFile)));
        // A list with exactly one file shows both that the new file exists and that the old one is
        // gone.
        EXPECT_EQ(themeFiles(), QStringList{QString::fromUtf8(c.newFile)});
        EXPECT_EQ(library->revision(), before + c.revisions);
    }
}

TEST_F(LibraryWriteTest, RenamingTwoThemesToNamesWithoutLettersKeepsBoth)
{
    const CyberTheme a = userTheme(QStringLiteral("a.quortheme"), QStringLiteral("a"), QStringLiteral("A"));
    const CyberTheme b = userTheme(QStringLiteral("b.quortheme"), QStringLiteral("b"), QStringLiteral("B"));

    ASSERT_TRUE(library->rename(a, QStringLiteral("!!!")).ok());
    // Both names reduce to the fallback id. The first rename has taken "user-theme", so this one
    // must move on to "user-theme-2" and not overwrite the other theme.
    ASSERT_TRUE(library->rename(b, QStringLiteral("***")).ok());

    // File-name order: "-" sorts before ".".
    EXPECT_EQ(idsOf(catalog().user()), (std::vector<std::string>{"user-theme-2", "user-theme"}));
    EXPECT_EQ(loaded(QStringLiteral("user-theme")).name, QStringLiteral("!!!"));
    EXPECT_EQ(loaded(QStringLiteral("user-theme-2")).name, QStringLiteral("***"));
    // An id left empty would have produced this file name.
    EXPECT_FALSE(QFileInfo::exists(themePath(QStringLiteral(".quortheme"))));
}

TEST_F(LibraryWriteTest, RenameAndDeleteRefuseBuiltInsAndEmptyNames)
{
    const CyberTheme mine = userTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    // A user theme that claims a built-in id but still points at mine.quortheme. Deleting it must
    // be refused by id, because going by the path would remove the user's file.
    CyberTheme builtInID = mine;
    builtInID.id = QStringLiteral("matrix");
    builtInID.isBuiltIn = false;

    struct Case {
        const char* what;
        ThemeError error;
        std::string problem;
    };
    // The calls run while this table is being filled, from top to bottom; the loop below only
    // compares their messages.
    const Case cases[] = {
        {"rename a built-in", library->rename(builtIn(QStringLiteral("matrix")), QStringLiteral("X")).error(),
         "Built-in themes can't be renamed \u2014 Duplicate it first"},
        {"rename a built-in id", library->rename(builtInID, QStringLiteral("X")).error(),
         "Built-in themes can't be renamed \u2014 Duplicate it first"},
        {"rename to blanks", library->rename(mine, QStringLiteral(" \t\n ")).error(), "name must not be empty"},
        {"delete a built-in", library->deleteTheme(builtIn(QStringLiteral("matrix"))).error(),
         "Built-in themes can't be deleted"},
        {"delete a built-in id", library->deleteTheme(builtInID).error(), "Built-in themes can't be deleted"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(problemOf(c.error), c.problem) << c.what;
    // None of the five refused calls removed, renamed or added a file.
    EXPECT_EQ(themeFiles(), QStringList{QStringLiteral("mine.quortheme")});
}

TEST_F(LibraryWriteTest, DeleteRemovesTheFileAndToleratesOneAlreadyGone)
{
    // The file name differs from the id, so the delete has to go by the theme's source path;
    // "mine.quortheme" does not exist.
    const CyberTheme mine = userTheme(QStringLiteral("Hand.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    const qint64 before = library->revision();

    ASSERT_TRUE(library->deleteTheme(mine).ok());
    EXPECT_TRUE(themeFiles().isEmpty());
    EXPECT_FALSE(catalog().find(QStringLiteral("mine")).has_value());
    EXPECT_EQ(library->revision(), before + 1);

    // Uses the same, now outdated, theme value again. A missing file counts as success, since the
    // wanted state is already reached, and the revision still goes up.
    ASSERT_TRUE(library->deleteTheme(mine).ok());
    EXPECT_EQ(library->revision(), before + 2);
}

TEST_F(LibraryWriteTest, ExportWritesTheCompleteThemeAnywhere)
{
    const QString target = root.filePath(QStringLiteral("out/neon.quortheme"));
    // The folder is created here because exportTheme() does not create it; the last case of this
    // test relies on that.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
    const CyberTheme neon = builtIn(QStringLiteral("neon-tokyo"));

    ASSERT_TRUE(library->exportTheme(neon, target).ok());
    // Still the starting value: an export writes outside the library and triggers no reload.
    EXPECT_EQ(library->revision(), 0);
    EXPECT_EQ(contents(target), ThemeCodec::encode(neon).value());
    const ThemeResult<CyberTheme> back = ThemeCodec::decode(contents(target), QString());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->ansi(), neon.ansi());

    CyberTheme bad = neon;
    // Below the lower limit of 0. The theme is checked before the target is opened, so the refused
    // export leaves no file behind, not even an empty one.
    bad.scanlines = -1;
    const ThemeDone refused = library->exportTheme(bad, root.filePath(QStringLiteral("out/bad.quortheme")));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(problemOf(refused.error()), "effects.scanlines must be between 0 and 1 (got -1.0)");
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("out/bad.quortheme"))));

    const ThemeDone nowhere = library->exportTheme(neon, root.filePath(QStringLiteral("missing/folder/x.quortheme")));
    ASSERT_FALSE(nowhere.ok());
    // Only the start of the message is compared, which leaves the reason after it open. The
    // message names the file, not its whole path.
    EXPECT_TRUE(
        nowhere.error().description().startsWith(QStringLiteral("The file \u201Cx.quortheme\u201D couldn't be saved")));
}

TEST_F(LibraryWriteTest, ImportCopiesTheFileUnderAFreeID)
{
    userTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    // Written after the reload, so the catalog knows nothing of it. Only a look at the disk can
    // tell that the name "fresh" is taken.
    putTheme(QStringLiteral("fresh.quortheme"), "broken, but its name is taken");
    const QString outside = root.filePath(QStringLiteral("Downloads"));

    struct Case {
        QString file;
        QByteArray bytes;
        const char* id;
    };
    // Imports add up from case to case: "mine" is taken, so the first becomes "mine-2" and the
    // second "mine-3". A source without an id gets one from its file name, "Sunny Day" giving
    // "sunny-day". Whatever the source's extension, the copy is stored as .quortheme.
    const Case cases[] = {
        {QStringLiteral("a.quortheme"), themeDocument(QStringLiteral("mine")), "mine-2"},
        {QStringLiteral("b.quortheme"), themeDocument(QStringLiteral("mine")), "mine-3"},
        {QStringLiteral("c.json"), themeDocument(QStringLiteral("neon-tokyo")), "neon-tokyo-2"},
        {QStringLiteral("d.quortheme"), themeDocument(QStringLiteral("fresh")), "fresh-2"},
        {QStringLiteral("Sunny Day.json"), themeDocument(std::nullopt), "sunny-day"},
    };
    for (const Case& c : cases) {
        const QString source = outside + u'/' + c.file;
        put(source, c.bytes);
        const ThemeResult<CyberTheme> imported = library->importTheme(source);
        ASSERT_TRUE(imported.ok()) << problemOf(imported.error());
        EXPECT_EQ(imported->id.toStdString(), c.id);
        EXPECT_EQ(imported->sourcePath, themePath(QString::fromLatin1(c.id) + QStringLiteral(".quortheme")));
        EXPECT_EQ(contents(source), c.bytes) << "the source is only read";
    }
    // The unloadable file was not overwritten by the import that wanted its name.
    EXPECT_EQ(contents(themePath(QStringLiteral("fresh.quortheme"))), QByteArray("broken, but its name is taken"));
}

TEST_F(LibraryWriteTest, AFailedImportChangesNothing)
{
    const QString outside = root.filePath(QStringLiteral("Downloads"));
    put(outside + QStringLiteral("/bad.quortheme"), "{ nope");
    // A folder with a theme's extension: the path exists, so the import must check the kind of
    // entry and not just its presence.
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/folder.quortheme")));

    struct Case {
        QString path;
        std::string startsWith;
    };
    const Case cases[] = {
        {outside + QStringLiteral("/bad.quortheme"), "Not valid JSON: "},
        {outside + QStringLiteral("/missing.quortheme"), "The file \u201Cmissing.quortheme\u201D couldn't be read: "},
        {outside + QStringLiteral("/folder.quortheme"), "The file \u201Cfolder.quortheme\u201D is not a regular file"},
    };
    for (const Case& c : cases) {
        const ThemeResult<CyberTheme> imported = library->importTheme(c.path);
        ASSERT_FALSE(imported.ok());
        EXPECT_TRUE(imported.error().description().startsWith(QString::fromStdString(c.startsWith)))
            << problemOf(imported.error());
    }
    EXPECT_TRUE(themeFiles().isEmpty());
    // A failed import must not even reload, so the counter is still at its starting value.
    EXPECT_EQ(library->revision(), 0);
}

TEST_F(LibraryWriteTest, OverridesAreSavedAndRestored)
{
    CyberTheme matrix = builtIn(QStringLiteral("matrix"));
    matrix.name = QStringLiteral("My Rain");
    CyberTheme toxic = builtIn(QStringLiteral("toxic"));
    toxic.primary = 0x010203;
    // Copied from a built-in and still flagged as one, but no built-in has this id.
    CyberTheme notBuiltIn = matrix;
    notBuiltIn.id = QStringLiteral("not-a-builtin");

    ASSERT_TRUE(library->saveOverride(matrix).ok());
    ASSERT_TRUE(library->saveOverride(toxic).ok());
    const qint64 afterSaves = library->revision();
    // Reported as success although nothing is written, so the result alone does not tell a caller
    // that an override was stored. The unchanged revision does.
    ASSERT_TRUE(library->saveOverride(notBuiltIn).ok());
    EXPECT_EQ(library->revision(), afterSaves) << "an id without a built-in is ignored";
    EXPECT_FALSE(QFileInfo::exists(overridePath(QStringLiteral("not-a-builtin.quortheme"))));
    EXPECT_TRUE(catalog().isModified(QStringLiteral("matrix")));
    EXPECT_EQ(catalog().find(QStringLiteral("toxic"))->primary, 0x010203u);

    CyberTheme bad = matrix;
    bad.glow = 7;
    EXPECT_FALSE(library->saveOverride(bad).ok());
    // The refused save leaves the earlier override in force, not the default and not a
    // half-changed theme.
    EXPECT_EQ(catalog().find(QStringLiteral("matrix"))->name, QStringLiteral("My Rain"));

    // Restoring one id must leave the other override alone.
    library->restoreDefault(QStringLiteral("matrix"));
    EXPECT_FALSE(catalog().isModified(QStringLiteral("matrix")));
    EXPECT_TRUE(catalog().isModified(QStringLiteral("toxic")));

    // Files the last reload did not take are not the user's edits of anything; they stay.
    putOverride(QStringLiteral("unknown.quortheme"), "x");
    putOverride(QStringLiteral("notes.txt"), "x");
    // Only "toxic" is still overridden here. Its file is removed, while the two files added since
    // the last reload are left in the folder.
    library->restoreAllBuiltIns();
    EXPECT_TRUE(catalog().overrides().isEmpty());
    EXPECT_EQ(QDir(library->overridesFolder()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("notes.txt"), QStringLiteral("unknown.quortheme")}));

    const qint64 before = library->revision();
    // Calls with nothing to restore still raise the revision by one apiece, hence three in total.
    // That includes an id shaped like a path.
    library->restoreAllBuiltIns();
    library->restoreDefault(QStringLiteral("matrix"));
    library->restoreDefault(QStringLiteral("../../escape"));
    EXPECT_EQ(library->revision(), before + 3);
}
