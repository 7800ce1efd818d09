// The theme editor without a window: loading, every action with its status line, the bindings the
// form uses, and which actions are offered.
#include "core/theme/ThemeEditor.h"

#include "ActionsTestSupport.h"
#include "ThemeTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

// The ids double as file names: the override of this one is neon-tokyo.quortheme.
const QString kNeon = QStringLiteral("neon-tokyo");
const QString kMatrix = QStringLiteral("matrix");

// Adds an editor to the store, library, catalog and scripted dialogs of the base fixture. Tests
// drive the editor and then check the outcome in three places: the draft, the store and the files
// on disk.
struct ThemeEditorTest : ActionsTest {
    std::unique_ptr<ThemeEditor> editor;

    void SetUp() override
    {
        ActionsTest::SetUp();
        // Comes after the base SetUp, because the editor is built on the store and env made there.
        editor = std::make_unique<ThemeEditor>(*store, *env);
    }
    void TearDown() override
    {
        // The editor goes first, because it works on the base fixture's store and follows its
        // changes.
        editor.reset();
        ActionsTest::TearDown();
    }

    // An override of "matrix" with a glow of 0.1.
    void editMatrix()
    {
        // Goes through the library and not the editor, so the override exists without touching the
        // draft or the status line. The assertion inside ends this helper alone; the calling test
        // runs on.
        CyberTheme edited = builtIn(kMatrix);
        edited.glow = 0.1;
        ASSERT_TRUE(library->saveOverride(edited));
    }

    // Everything a failed action must leave alone.
    struct Snapshot {
        CyberTheme draft;
        QString loadedID;
        QString themeID;
        int revision;
        QStringList files;
        QStringList overrides;
    };
    Snapshot snapshot() const
    {
        // Positional initialisation: the values must stay in the order in which Snapshot declares
        // its members. Two of them are QStringLists and two are QStrings, so a swap would compile.
        return {editor->draft(),  editor->loadedID(),
                store->themeID(), store->revision(),
                themeFiles(),     QDir(themesPath() + QStringLiteral("/Overrides")).entryList(QDir::Files)};
    }
    void expectUnchanged(const Snapshot& before) const
    {
        // Takes a second snapshot and compares it member by member, so a failure tells which part
        // moved. The status line is left out on purpose: a failed action is expected to write it.
        const Snapshot now = snapshot();
        EXPECT_TRUE(now.draft == before.draft);
        EXPECT_EQ(now.loadedID, before.loadedID);
        EXPECT_EQ(now.themeID, before.themeID);
        EXPECT_EQ(now.revision, before.revision);
        EXPECT_EQ(now.files, before.files);
        EXPECT_EQ(now.overrides, before.overrides);
    }
};

} // namespace

TEST_F(ThemeEditorTest, StartsOnTheFirstBuiltInThenLoadsTheCurrentTheme)
{
    // Before start() the editor already has a usable draft, the first built-in, but counts nothing
    // as loaded. The empty loadedID is what tells this state from a real load of that theme.
    EXPECT_EQ(editor->draft().id, catalog().builtIns().constFirst().id);
    EXPECT_TRUE(editor->loadedID().isEmpty());
    EXPECT_TRUE(editor->status().isEmpty());

    store->setThemeID(kMatrix);
    editor->start();

    EXPECT_EQ(editor->draft().id, kMatrix);
    EXPECT_EQ(editor->loadedID(), kMatrix);
}

TEST_F(ThemeEditorTest, LoadWritesTheStatusOfTheKindOfTheme)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    editMatrix();
    CyberTheme unsaved = builtIn(kNeon);
    unsaved.id = QStringLiteral("nowhere");

    struct Case {
        QString id;
        QString draftID;
        QString status;
    };
    // The texts differ by kind: built-in as shipped, built-in with an override, and user theme,
    // which is named by its file. The matrix case depends on editMatrix() above having written the
    // override first.
    const Case cases[] = {
        {kNeon, kNeon,
         QStringLiteral("Built-in theme \u2014 Save keeps your edits as an override; Restore Default undoes them.")},
        {kMatrix, kMatrix,
         QStringLiteral("Built-in theme (modified) \u2014 Restore Default brings back the original.")},
        {QStringLiteral("mine"), QStringLiteral("mine"), QStringLiteral("Editing mine.quortheme")},
        // No theme has it: the first built-in, while Reset asks for the same id again.
        {QStringLiteral("gone"), catalog().builtIns().constFirst().id,
         QStringLiteral("Built-in theme \u2014 Save keeps your edits as an override; Restore Default undoes them.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        editor->load(c.id);
        EXPECT_EQ(editor->draft().id, c.draftID);
        EXPECT_EQ(editor->loadedID(), c.id);
        EXPECT_EQ(editor->status(), c.status);
        EXPECT_FALSE(editor->statusIsError());
    }
    // The last load asked for an id that no theme has, so the draft must hold the values of the
    // first built-in and not leftovers from the theme loaded before it.
    EXPECT_EQ(editor->draft().glow, builtIn(catalog().builtIns().constFirst().id).glow);
}

TEST_F(ThemeEditorTest, SavingABuiltInWritesAnOverrideThatRoundTrips)
{
    // Another theme is current while neon-tokyo is edited, so the checks below can tell that
    // saving makes the edited theme the current one.
    store->setThemeID(kMatrix);
    editor->start();
    editor->load(kNeon);
    editor->setColor(&CyberTheme::bg, 0x101010);
    // The prompt colours live in a nested type, so setColor takes a pointer to a member of either
    // CyberTheme or PromptColors.
    editor->setColor(&CyberTheme::PromptColors::git, 0xABCDEF);
    // Read right before the save. The write and the switch of theme together must raise the
    // revision by one, not by one for each.
    const int revision = store->revision();

    editor->save();

    const QString file = overridePath(QStringLiteral("neon-tokyo.quortheme"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // Decodes the file straight from disk, so the check does not rely on what the catalog holds in
    // memory.
    const ThemeResult<CyberTheme> read = ThemeCodec::decode(contents(file), kNeon);
    ASSERT_TRUE(read.ok()) << read.error().description().toStdString();
    EXPECT_EQ(hexText(read->bg), "#101010");
    EXPECT_EQ(hexText(read->prompt.git), "#ABCDEF");
    EXPECT_TRUE(catalog().isModified(kNeon));
    EXPECT_EQ(hexText(catalog().theme(kNeon).bg), "#101010");
    EXPECT_EQ(hexText(editor->draft().bg), "#101010");
    // The decoder yields a theme that is not built in, yet after the save the draft must still
    // count as one; otherwise the next save would not be treated as an override.
    EXPECT_TRUE(editor->draft().isBuiltIn);
    EXPECT_EQ(editor->loadedID(), kNeon);
    EXPECT_EQ(store->themeID(), kNeon);
    EXPECT_EQ(store->revision(), revision + 1);
    EXPECT_EQ(editor->status(), QStringLiteral("Saved your edits to built-in \u201CNeon Tokyo\u201D (original kept "
                                               "\u2014 Restore Default to undo)"));
    EXPECT_FALSE(editor->statusIsError());
    EXPECT_TRUE(editor->canRestoreDefault());
}

// Save with no edit, on a built-in as shipped or on one already overridden: nothing is written, the
// built-in's modified state stays what it was.
TEST_F(ThemeEditorTest, SavingABuiltInWithNoEditWritesNothing)
{
    // The order matters: the override made on the second pass stays until the test ends, so the
    // shipped state has to come first.
    for (const bool overridden : {false, true}) {
        SCOPED_TRACE(overridden ? "overridden" : "as shipped");
        if (overridden)
            editMatrix();
        editor->start();
        editor->load(kMatrix);
        const QStringList overrides = QDir(themesPath() + QStringLiteral("/Overrides")).entryList(QDir::Files);
        // On the first pass there is no override file, so both readings are an invalid QDateTime,
        // and Qt treats those as equal. On the second pass an equal time shows that the file was
        // not written again.
        const QDateTime written = QFileInfo(overridePath(QStringLiteral("matrix.quortheme"))).lastModified();

        editor->save();

        EXPECT_EQ(QDir(themesPath() + QStringLiteral("/Overrides")).entryList(QDir::Files), overrides);
        EXPECT_EQ(QFileInfo(overridePath(QStringLiteral("matrix.quortheme"))).lastModified(), written);
        EXPECT_EQ(catalog().isModified(kMatrix), overridden);
        EXPECT_EQ(editor->canRestoreDefault(), overridden);
        // Although nothing is written, the loaded theme is the current one after the save.
        EXPECT_EQ(store->themeID(), kMatrix);
        EXPECT_FALSE(editor->statusIsError());
        EXPECT_FALSE(editor->status().startsWith(QStringLiteral("Saved your edits"))) << editor->status().toStdString();
    }
}

TEST_F(ThemeEditorTest, SavingAUserThemeWritesItInPlace)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    editor->load(QStringLiteral("mine"));
    editor->setAuthor(QStringLiteral("Grace"));
    editor->setGlow(0.25);

    editor->save();

    EXPECT_EQ(themeFiles(), QStringList{QStringLiteral("mine.quortheme")});
    EXPECT_EQ(loaded(QStringLiteral("mine")).author, QStringLiteral("Grace"));
    EXPECT_EQ(loaded(QStringLiteral("mine")).glow, 0.25);
    // The draft must know the same source path as the catalog's copy, so that further saves go to
    // the same file.
    EXPECT_EQ(editor->draft().sourcePath, loaded(QStringLiteral("mine")).sourcePath);
    EXPECT_EQ(store->themeID(), QStringLiteral("mine"));
    EXPECT_EQ(editor->status(), QStringLiteral("Saved mine.quortheme"));
}

TEST_F(ThemeEditorTest, ADraftWhoseFileVanishedIsWrittenAgainUnderItsID)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    editor->load(QStringLiteral("mine"));
    // Removes the file behind the library's back; the reload that follows is what makes the
    // catalog forget the theme. The draft survives both steps.
    ASSERT_TRUE(QFile::remove(themePath(QStringLiteral("mine.quortheme"))));
    library->reload();
    // Rename, delete and apply need a theme the catalog knows. The draft alone is enough for save,
    // which writes the file anew under the draft's id.
    EXPECT_FALSE(editor->isSaved());
    EXPECT_FALSE(editor->canRename());
    EXPECT_FALSE(editor->canDelete());
    EXPECT_FALSE(editor->canApply());

    editor->save();

    EXPECT_EQ(themeFiles(), QStringList{QStringLiteral("mine.quortheme")});
    EXPECT_EQ(editor->status(), QStringLiteral("Saved mine.quortheme"));
    EXPECT_TRUE(editor->isSaved());
}

TEST_F(ThemeEditorTest, DuplicatingNeonTokyoSwitchesEverythingToTheCopy)
{
    editor->start();
    editor->load(kNeon);
    // An edit that has not been saved. It must end up in the copy, while the built-in it was made
    // on stays unmodified.
    editor->setColor(&CyberTheme::primary, 0x123456);

    editor->duplicate();

    // The copy's id is the slug form of its new name: "Neon Tokyo Custom" gives neon-tokyo-custom.
    EXPECT_EQ(editor->draft().id, QStringLiteral("neon-tokyo-custom"));
    EXPECT_EQ(editor->draft().name, QStringLiteral("Neon Tokyo Custom"));
    EXPECT_FALSE(editor->draft().isBuiltIn);
    EXPECT_EQ(hexText(loaded(QStringLiteral("neon-tokyo-custom")).primary), "#123456");
    EXPECT_EQ(editor->loadedID(), QStringLiteral("neon-tokyo-custom"));
    EXPECT_EQ(store->themeID(), QStringLiteral("neon-tokyo-custom"));
    EXPECT_EQ(editor->status(), QStringLiteral("Duplicated as \u201CNeon Tokyo Custom\u201D"));
    EXPECT_FALSE(catalog().isModified(kNeon));
}

TEST_F(ThemeEditorTest, AFailedSaveOrDuplicateReportsTheProblemsAndChangesNothing)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    struct Case {
        QString id;
        std::function<void(ThemeEditor&)> run;
    };
    const Case cases[] = {
        {kNeon, [](ThemeEditor& e) { e.save(); }},
        {QStringLiteral("mine"), [](ThemeEditor& e) { e.save(); }},
        {QStringLiteral("mine"), [](ThemeEditor& e) { e.duplicate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // Puts the store on a theme that none of the cases edits, so a failed action that switched
        // the theme anyway would show up in the snapshot.
        store->setThemeID(kMatrix);
        editor->load(c.id);
        // The setter takes 99 as it is; the size is refused when the theme is written. That makes
        // it a simple way to get an action to fail.
        editor->setFontSize(99);
        // Taken after the bad edit, so "unchanged" means that the draft keeps this edit too and
        // the user can correct it.
        const Snapshot before = snapshot();

        c.run(*editor);

        EXPECT_TRUE(editor->statusIsError());
        EXPECT_TRUE(editor->status().startsWith(QStringLiteral("Save failed: "))) << editor->status().toStdString();
        EXPECT_TRUE(editor->status().contains(QStringLiteral("99"))) << editor->status().toStdString();
        expectUnchanged(before);
        EXPECT_EQ(editor->draft().fontSize, 99.0);
    }
    // The next load clears the alert.
    editor->load(kNeon);
    EXPECT_FALSE(editor->statusIsError());
}

TEST_F(ThemeEditorTest, RenameAsksWithTheNameAndKeepsTheActiveThemeActive)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    userTheme(QStringLiteral("other"), QStringLiteral("Other"));
    editor->start();

    struct Case {
        const char* what;
        QString activeBefore;
        QString activeAfter;
    };
    const Case cases[] = {
        {"the active theme follows its new id", QStringLiteral("mine"), QStringLiteral("night-shift")},
        {"another active theme stays", QStringLiteral("other"), QStringLiteral("other")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (catalog().find(QStringLiteral("night-shift"))) {
            // From the second case on, the theme carries the name given by the case before.
            // Renaming it back restores the id mine, which the load below asks for.
            ASSERT_TRUE(library->rename(loaded(QStringLiteral("night-shift")), QStringLiteral("Mine")));
        }
        store->setThemeID(c.activeBefore);
        editor->load(QStringLiteral("mine"));
        editor->setColor(&CyberTheme::ok, 0x00FF00);
        // Read after the setup, which may raise the revision itself. The rename must add exactly
        // one, whether or not the renamed theme is the active one.
        const int revision = store->revision();
        // The dialog stub collects its prompts over the whole test, so they are cleared for the
        // size check below to count this rename alone.
        dialogs.prompted.clear();
        // The blanks around the answer are trimmed: the name becomes "Night Shift" and the id
        // night-shift.
        dialogs.textAnswers = {QStringLiteral(" Night Shift ")};

        editor->rename();

        ASSERT_EQ(dialogs.prompted.size(), 1u);
        EXPECT_EQ(dialogs.prompted[0].message, QStringLiteral("Rename theme"));
        EXPECT_EQ(dialogs.prompted[0].text, QStringLiteral("Mine"));
        EXPECT_EQ(dialogs.prompted[0].acceptButton, QStringLiteral("Rename"));
        EXPECT_EQ(editor->draft().id, QStringLiteral("night-shift"));
        EXPECT_EQ(editor->loadedID(), QStringLiteral("night-shift"));
        EXPECT_EQ(themeFiles(),
                  (QStringList{QStringLiteral("night-shift.quortheme"), QStringLiteral("other.quortheme")}));
        // The unsaved edit went to disk with the new name.
        EXPECT_EQ(hexText(loaded(QStringLiteral("night-shift")).ok), "#00FF00");
        // The store follows the new id when the renamed theme was active and otherwise keeps its
        // own, so a rename does not switch themes.
        EXPECT_EQ(store->themeID(), c.activeAfter);
        EXPECT_EQ(store->revision(), revision + 1);
        EXPECT_EQ(editor->status(), QStringLiteral("Renamed to Night Shift"));
    }
}

TEST_F(ThemeEditorTest, CancelledOrFailedRenameChangesNothing)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    store->setThemeID(QStringLiteral("mine"));
    editor->start();
    // Taken after start(), which loads the current theme and so changes both the draft and the
    // loaded id.
    const Snapshot before = snapshot();
    const QString status = editor->status();

    editor->rename(); // nothing scripted: cancelled
    expectUnchanged(before);
    EXPECT_EQ(editor->status(), status);

    // An answer of blanks is not a cancel: it trims to an empty name and is refused with a
    // message, while a cancelled prompt leaves the status as it was.
    dialogs.textAnswers = {QStringLiteral("   ")};
    editor->rename();
    expectUnchanged(before);
    EXPECT_EQ(editor->status(), QStringLiteral("Rename failed: name must not be empty"));
    EXPECT_TRUE(editor->statusIsError());
}

TEST_F(ThemeEditorTest, DeleteLoadsTheThemeThatIsNowActive)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    store->setThemeID(QStringLiteral("mine"));
    editor->start();
    const QString status = editor->status();

    editor->deleteTheme(); // the confirmation is cancelled
    EXPECT_EQ(themeFiles(), QStringList{QStringLiteral("mine.quortheme")});
    EXPECT_EQ(editor->status(), status);

    // The scripted 0 accepts the confirmation. Without an answer the dialog counts as cancelled,
    // as in the call above.
    dialogs.answers = {0};
    editor->deleteTheme();

    EXPECT_TRUE(themeFiles().isEmpty());
    // The deleted theme was the current one, so the store falls back to the first built-in and the
    // editor loads that in place of the vanished draft.
    EXPECT_EQ(store->themeID(), catalog().builtIns().constFirst().id);
    EXPECT_EQ(editor->draft().id, store->themeID());
    EXPECT_EQ(editor->loadedID(), store->themeID());
    // Loading a theme writes a status line of its own, so "Deleted" has to be set after the load
    // or it would be overwritten.
    EXPECT_EQ(editor->status(), QStringLiteral("Deleted"));
    EXPECT_FALSE(editor->statusIsError());
}

TEST_F(ThemeEditorTest, RestoreDefaultReloadsTheBuiltInEvenWhenCancelled)
{
    editMatrix();

    struct Case {
        const char* what;
        std::deque<int> answers;
        double glow;
        bool modified;
    };
    // Cancelled has to run first: confirming removes the override that the first case expects to
    // find, with its glow of 0.1.
    const Case cases[] = {
        {"cancelled", {}, 0.1, true},
        {"confirmed", {0}, builtIn(kMatrix).glow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->load(kMatrix);
        // An unsaved edit that must be gone either way. After a cancel the draft returns to the
        // override's 0.1, after a confirmation to the glow the built-in ships with.
        editor->setGlow(0.9);
        dialogs.answers = c.answers;

        editor->restoreDefault();

        EXPECT_DOUBLE_EQ(editor->draft().glow, c.glow);
        EXPECT_EQ(catalog().isModified(kMatrix), c.modified);
        EXPECT_EQ(editor->canRestoreDefault(), c.modified);
    }
    // After the confirmed case the status is that of an unmodified built-in, since the reload
    // found no override.
    EXPECT_EQ(
        editor->status(),
        QStringLiteral("Built-in theme \u2014 Save keeps your edits as an override; Restore Default undoes them."));
}

TEST_F(ThemeEditorTest, ApplyMakesTheSavedVersionCurrentAndKeepsTheEdits)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    store->setThemeID(kNeon);
    editor->start();
    // The draft shows the theme that is already current, so there is nothing to apply.
    EXPECT_TRUE(editor->isActive());
    EXPECT_FALSE(editor->canApply());

    editor->load(QStringLiteral("mine"));
    editor->setName(QStringLiteral("Unsaved"));
    ASSERT_TRUE(editor->canApply());
    // Applying switches to the theme as the library holds it. The store therefore shows the name
    // Mine, while the draft keeps Unsaved and the edit is not written.
    editor->apply();

    EXPECT_EQ(store->themeID(), QStringLiteral("mine"));
    EXPECT_EQ(store->theme().name, QStringLiteral("Mine"));
    EXPECT_EQ(editor->draft().name, QStringLiteral("Unsaved"));
    EXPECT_TRUE(editor->isActive());
    EXPECT_FALSE(editor->canApply());
}

TEST_F(ThemeEditorTest, ACurrentThemeChangedElsewhereReplacesTheDraftUnlessItIsTheSameTheme)
{
    store->setThemeID(kNeon);
    editor->start();
    editor->setName(QStringLiteral("Edited"));

    // Setting the id that is already current must not reload the draft, or the unsaved name would
    // be lost.
    store->setThemeID(kNeon);
    EXPECT_EQ(editor->draft().name, QStringLiteral("Edited"));

    // A different theme replaces the draft, and the unsaved name goes with it. No dialog answer is
    // scripted here.
    store->setThemeID(kMatrix);
    EXPECT_EQ(editor->draft().id, kMatrix);
    EXPECT_EQ(editor->draft().name, builtIn(kMatrix).name);
}

TEST_F(ThemeEditorTest, ExportWritesTheDraftWithItsUnsavedEdits)
{
    editor->load(kNeon);
    editor->setColor(&CyberTheme::alert, 0xFF0000);
    // The path the scripted save dialog will return; the test reads the exported file back from
    // there.
    dialogs.saveAnswer = root.filePath(QStringLiteral("out.quortheme"));

    editor->exportTheme();

    ASSERT_EQ(dialogs.saved.size(), 1u);
    // The proposed file name comes from the id, not from the display name "Neon Tokyo".
    EXPECT_EQ(dialogs.saved[0].proposedName, QStringLiteral("neon-tokyo.quortheme"));
    const ThemeResult<CyberTheme> read = ThemeCodec::decode(contents(*dialogs.saveAnswer), kNeon);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(hexText(read->alert), "#FF0000");
    // Exporting is not saving: the edit reaches the chosen file, and the library gets no override.
    EXPECT_FALSE(catalog().isModified(kNeon));
}

TEST_F(ThemeEditorTest, APaletteEditStoresTheWholeEffectivePalette)
{
    editor->load(kNeon);
    // A copy taken before the edit, to compare the other fifteen colours with afterwards.
    const CyberTheme::Palette derived = editor->draft().ansi();
    EXPECT_FALSE(editor->canDeriveFromChrome());

    // One changed entry stores sixteen: the override has to be complete to take effect, so the
    // derived colours are filled in around index 3.
    editor->setAnsi(3, 0x112233);

    ASSERT_TRUE(editor->draft().ansiOverride.has_value());
    ASSERT_EQ(editor->draft().ansiOverride->size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(hexText(editor->draft().ansi()[i]), hexText(i == 3 ? 0x112233 : derived[i])) << i;
    EXPECT_TRUE(editor->canDeriveFromChrome());

    editor->deriveFromChrome();
    EXPECT_FALSE(editor->draft().ansiOverride.has_value());
    EXPECT_FALSE(editor->canDeriveFromChrome());

    // Indexes run from 0 to 15. The two just outside are ignored and must not create an override
    // as a side effect.
    editor->setAnsi(16, 0x112233);
    editor->setAnsi(-1, 0x112233);
    EXPECT_FALSE(editor->draft().ansiOverride.has_value());
}

TEST_F(ThemeEditorTest, TextAndNumberBindings)
{
    editor->load(kNeon);
    struct Case {
        const char* what;
        std::function<void(ThemeEditor&)> edit;
        std::optional<QString> family;
        std::optional<double> size;
    };
    // The cases run in order on one draft, loaded once above the loop, so each expects what the
    // earlier ones left behind. That is why the family stays set until the last case clears it. An
    // infinite size is ignored and 14.5 stays, while zero removes the size.
    const Case cases[] = {
        {"family", [](ThemeEditor& e) { e.setFontFamily(QStringLiteral("MesloLGS NF")); },
         QStringLiteral("MesloLGS NF"), std::nullopt},
        {"size", [](ThemeEditor& e) { e.setFontSize(14.5); }, QStringLiteral("MesloLGS NF"), 14.5},
        {"infinite size ignored", [](ThemeEditor& e) { e.setFontSize(qInf()); }, QStringLiteral("MesloLGS NF"), 14.5},
        {"zero size removes it", [](ThemeEditor& e) { e.setFontSize(0); }, QStringLiteral("MesloLGS NF"), std::nullopt},
        {"negative size removes it",
         [](ThemeEditor& e) {
             // The case before removed the size, so one is set first; otherwise the negative value
             // would have nothing to remove.
             e.setFontSize(12);
             e.setFontSize(-3);
         },
         QStringLiteral("MesloLGS NF"), std::nullopt},
        {"empty family removes it", [](ThemeEditor& e) { e.setFontFamily(QString()); }, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit(*editor);
        EXPECT_EQ(editor->draft().fontFamily, c.family);
        EXPECT_EQ(editor->draft().fontSize, c.size);
    }
    editor->setPromptStyle(PromptStyle::c);
    editor->setScanlines(0.4);
    EXPECT_EQ(editor->draft().prompt.style, PromptStyle::c);
    EXPECT_EQ(editor->draft().scanlines, 0.4);
}

TEST_F(ThemeEditorTest, EditsSignalOnlyRealChanges)
{
    editor->load(kNeon);
    // Created after the load, so signals from loading are not counted.
    QSignalSpy changed(editor.get(), &ThemeEditor::draftChanged);
    editor->setColor(&CyberTheme::bg, editor->draft().bg);
    editor->setName(editor->draft().name);
    EXPECT_EQ(changed.count(), 0);
    // The extra bit lies above the low 24 and is dropped: 0x1010203 is stored as 0x010203. The
    // value still differs from the old background, so exactly one signal is due.
    editor->setColor(&CyberTheme::bg, 0x1000000 | 0x010203);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(hexText(editor->draft().bg), "#010203");
}

TEST(ThemeEditor, PromptCharacterRule)
{
    struct Case {
        QString character;
        bool ok;
    };
    // The limit is three characters as a reader sees them, not bytes or code units: the thumb with
    // a skin tone is two code points and four UTF-16 units but counts as one. Four characters are
    // too many and an empty text is too few. Blanks and $, %, backslash and backtick are refused
    // whatever the length.
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral(">"), true},
        {QStringLiteral("\u276F\u276F\u276F"), true}, // three characters, nine bytes
        {QStringLiteral("abcd"), false},
        {QStringLiteral("$"), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("%"), false},
        {QStringLiteral("\\"), false},
        {QStringLiteral("`"), false},
        {QStringLiteral("\U0001F44D\U0001F3FD"), true}, // one character with a skin tone
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemeEditor::promptCharOK(c.character), c.ok) << c.character.toStdString();
}

TEST(ThemeEditor, HexValueOfAPickedColour)
{
    struct Case {
        const char* what;
        QColor colour;
        const char* hex;
    };
    // Half of 255 is 127.5, which rounds to 128, or 80 in hex. Values outside 0 to 1 are clamped,
    // so 1.4 gives FF and -0.2 gives 00. An invalid colour gives black instead of an error.
    const Case cases[] = {
        {"halves round away from zero", QColor::fromRgbF(0.5f, 1.0f, 0.0f), "#80FF00"},
        {"bytes stay", QColor(0x12, 0x34, 0x56), "#123456"},
        {"opacity dropped", QColor(0xFF, 0x80, 0x00, 0x10), "#FF8000"},
        {"hsv converted", QColor::fromHsv(240, 255, 255), "#0000FF"},
        {"extended range clamped", QColor::fromRgbF(1.4f, -0.2f, 0.5f), "#FF0080"},
        {"invalid is black", QColor(), "#000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexText(ThemeEditor::hexValue(c.colour)), c.hex) << c.what;
}

TEST_F(ThemeEditorTest, WhichActionsAreOffered)
{
    userTheme(QStringLiteral("mine"), QStringLiteral("Mine"));
    editMatrix();
    // Makes mine the current theme, which is why the two cases that load it expect apply to be
    // off.
    store->setThemeID(QStringLiteral("mine"));

    struct Case {
        QString id;
        QString promptChar;
        // Some flags stand for more than one action: save also covers duplicate and export, and
        // rename also covers delete.
        bool save, rename, restore, apply;
    };
    // A prompt text of four characters breaks the prompt rule and blocks the actions that would
    // write the draft, but not rename or delete. Restore is offered for matrix alone, the one
    // built-in with an override.
    const Case cases[] = {
        {kNeon, QStringLiteral(">"), true, false, false, true},
        {kMatrix, QStringLiteral(">"), true, false, true, true},
        {QStringLiteral("mine"), QStringLiteral(">"), true, true, false, false},
        {QStringLiteral("mine"), QStringLiteral("abcd"), false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString() + " " + c.promptChar.toStdString());
        editor->load(c.id);
        // The setter takes the bad text into the draft; the rule shows in what is offered
        // afterwards.
        editor->setPromptChar(c.promptChar);
        EXPECT_EQ(editor->canSave(), c.save);
        EXPECT_EQ(editor->canDuplicate(), c.save);
        EXPECT_EQ(editor->canExport(), c.save);
        EXPECT_EQ(editor->canRename(), c.rename);
        EXPECT_EQ(editor->canDelete(), c.rename);
        EXPECT_EQ(editor->canRestoreDefault(), c.restore);
        EXPECT_EQ(editor->canApply(), c.apply);
    }
}
