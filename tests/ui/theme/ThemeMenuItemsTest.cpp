// The theme menu's entry list (sections, ticks, marks, favourites, errors, actions) and the QMenu
// filled from it.
#include "ui/theme/ThemeMenuItems.h"

#include "ThemeViewFixture.h"
#include "core/theme/ThemeCodec.h"
#include "support/TestLoop.h"
#include "ui/theme/EntryMenu.h"
#include "ui/theme/FavoriteCurrentMenuItem.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

using Kind = MenuEntry::Kind;

// One line per entry: "== Section", "--", "(text)", "title [x]" / "title [ ]" for toggles, "title"
// for actions with " (disabled)" when off, "> title" for a submenu followed by its entries.
QStringList outline(const QList<MenuEntry>& entries, const QString& indent = {})
{
    QStringList out;
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case Kind::section:
            out << indent + QStringLiteral("== ") + e.title;
            break;
        case Kind::separator:
            out << indent + QStringLiteral("--");
            break;
        case Kind::text:
            out << indent + u'(' + e.title + u')';
            break;
        case Kind::submenu:
            out << indent + QStringLiteral("> ") + e.title;
            // The recursion adds two spaces per level, so a nested entry can't be mistaken for a
            // top-level line when a test searches the outline with contains().
            out << outline(e.submenu, indent + QStringLiteral("  "));
            break;
        case Kind::action:
            // The tick box is written just for checkable entries, so a checked flag on a plain
            // action would not show here. A disabled toggle would read "title [ ] (disabled)".
            out << indent + e.title +
                       (e.checkable ? (e.checked ? QStringLiteral(" [x]") : QStringLiteral(" [ ]")) : QString()) +
                       (e.enabled ? QString() : QStringLiteral(" (disabled)"));
            break;
        }
    }
    return out;
}

// The entries between a section header and the next section or separator.
QList<MenuEntry> section(const QList<MenuEntry>& entries, const QString& title)
{
    // An unknown title gives the same empty list as a section without entries. Tests that must
    // tell the two apart ask hasSection.
    QList<MenuEntry> out;
    bool inside = false;
    for (const MenuEntry& e : entries) {
        if (e.kind == Kind::section || e.kind == Kind::separator) {
            // The first header or separator after the wanted section ends the search, so a second
            // section with the same title would be ignored. A submenu is copied as one entry, with
            // its children still inside it.
            if (inside)
                break;
            inside = e.kind == Kind::section && e.title == title;
            continue;
        }
        if (inside)
            out << e;
    }
    return out;
}

// Looks at the top level alone and matches the title exactly.
bool hasSection(const QList<MenuEntry>& entries, const QString& title)
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const MenuEntry& e) { return e.kind == Kind::section && e.title == title; });
}

// Cuts off as many characters as the prefix has, without checking that the prefix is there:
// "theme:matrix" gives "matrix". Pass it theme entries; the id of another kind of entry would be
// cut in the wrong place.
QStringList idsOf(const QList<MenuEntry>& entries)
{
    QStringList out;
    for (const MenuEntry& e : entries)
        out << e.actionID.mid(ThemeMenuItems::themePrefix.size());
    return out;
}

// Keeps the order of ThemeCatalog::originals(), so comparing with this list checks the menu's
// order as well as its contents.
QStringList builtInIDs()
{
    QStringList out;
    for (const CyberTheme& theme : ThemeCatalog::originals())
        out << theme.id;
    return out;
}

// Everything after the "My Themes" section: the fixed part of the menu.
QStringList tail(const QList<MenuEntry>& entries)
{
    const QStringList all = outline(entries);
    // The first unindented separator marks the start, which relies on no separator standing before
    // the end of "My Themes". Without one, indexOf gives -1 and mid(-1) returns the whole outline,
    // so a failed comparison prints the full menu.
    const qsizetype start = all.indexOf(QStringLiteral("--"));
    return all.mid(start);
}

// The block between the last two separators, in menu order. No line carries " (disabled)", so a
// comparison with this list also demands that all five are enabled.
const QStringList kActions{
    QStringLiteral("Theme Editor\u2026"),     QStringLiteral("Import Theme\u2026 (.quortheme)"),
    QStringLiteral("New Theme from Current"), QStringLiteral("Export Current Theme\u2026"),
    QStringLiteral("Open Themes Folder"),
};

// Compares the exact text and does not look into submenus; nullptr means no such entry. The tests
// call it again after a refill instead of relying on a pointer from before it.
QAction* actionTitled(QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Adds the menu under test to the fixture's stores. The editor window is replaced by a counter, so
// a test can tell how often the menu asked for it.
struct ThemeMenuTest : ThemeViewFixture {
    int editorOpened = 0;
    std::unique_ptr<ThemeMenuItems> menu;

    void SetUp() override
    {
        // The base has to run first: themes, actions and favs are null until it has created them,
        // and the next statement dereferences all three.
        ThemeViewFixture::SetUp();
        menu = std::make_unique<ThemeMenuItems>(
            *themes, *actions, [this] { ++editorOpened; }, *favs);
    }
    void TearDown() override
    {
        // The menu goes before the base destroys the theme store and the library it was built on.
        menu.reset();
        ThemeViewFixture::TearDown();
    }

    // Stores a changed copy of a built-in under the built-in's own id, which makes it an override
    // instead of a new user theme. The caller reloads the library before asking the catalog about
    // it. A failed ASSERT here ends just this helper, not the calling test.
    void saveEditedBuiltIn(const QString& id)
    {
        CyberTheme edited = *ThemeCatalog::original(id);
        edited.glow = 0.1;
        ASSERT_TRUE(library->saveOverride(edited));
    }
};

} // namespace

TEST_F(ThemeMenuTest, WithoutFavouritesListsEveryBuiltInWithOnlyTheCurrentOneTicked)
{
    themes->setThemeID(QStringLiteral("matrix"));
    const QList<MenuEntry> entries = menu->entries();

    EXPECT_FALSE(hasSection(entries, QStringLiteral("Favorites")));
    const QList<MenuEntry> builtIns = section(entries, QStringLiteral("Built-in"));
    // Pins the number of built-ins. With no favourites, none of them has moved to another section.
    ASSERT_EQ(builtIns.size(), 40);
    EXPECT_EQ(idsOf(builtIns), builtInIDs());
    for (const MenuEntry& e : builtIns) {
        SCOPED_TRACE(e.actionID.toStdString());
        EXPECT_TRUE(e.checkable);
        // Checks both directions at once: matrix must be ticked and each other entry must not be.
        EXPECT_EQ(e.checked, e.actionID == QStringLiteral("theme:matrix"));
        // mid(6) drops "theme:" to get the catalog id. An equal title also proves that an
        // unedited, unmarked theme gets neither a star nor a note.
        EXPECT_EQ(e.title, catalog().find(e.actionID.mid(6))->name);
    }

    // The parentheses come from outline() and show that this is a text entry, not an action.
    EXPECT_EQ(outline(section(entries, QStringLiteral("My Themes"))),
              QStringList{QStringLiteral("(None yet \u2014 Import or New Theme from Current)")});
    // Nothing is overridden, so both restore entries are off, and the current theme is no
    // favourite, so the entry offers to add it.
    const QStringList expectedTail =
        QStringList{QStringLiteral("--"), QStringLiteral("\u2726 Add Current Theme to Favorites"),
                    QStringLiteral("--")} +
        kActions +
        QStringList{QStringLiteral("--"), QStringLiteral("Restore Default Theme\u2026 (disabled)"),
                    QStringLiteral("Restore All Built-in Themes\u2026 (disabled)")};
    EXPECT_EQ(tail(entries), expectedTail);
}

TEST_F(ThemeMenuTest, FavouritesComeFirstInCatalogOrderAndAreListedOnlyThere)
{
    putTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    putTheme(QStringLiteral("other.quortheme"), QStringLiteral("other"), QStringLiteral("Other"));
    library->reload();
    // Marked in another order than the catalog's.
    for (const char* id : {"mine", "matrix", "neon-tokyo"})
        favs->set(QString::fromLatin1(id), Favorites::Kind::theme, true);
    // Making a favourite current lets the test see a tick inside the Favorites section, and it
    // turns the add entry into the remove entry checked below.
    themes->setThemeID(QStringLiteral("neon-tokyo"));
    defaults->set(QStringLiteral("theme"), QStringLiteral("neon-tokyo"));

    const QList<MenuEntry> entries = menu->entries();
    EXPECT_EQ(outline(entries).first(), QStringLiteral("== Favorites"));
    // The marks were set as mine, matrix, neon-tokyo, but the section shows Neon Tokyo, Green Rain
    // (the name of matrix), Mine: built-ins in catalog order, then the user theme.
    EXPECT_EQ(outline(section(entries, QStringLiteral("Favorites"))),
              (QStringList{QStringLiteral("\u2726 Neon Tokyo [x]"), QStringLiteral("\u2726 Green Rain [ ]"),
                           QStringLiteral("\u2726 Mine [ ]")}));
    const QStringList builtIns = idsOf(section(entries, QStringLiteral("Built-in")));
    // 40 built-ins less the two favourites. The third favourite, mine, is a user theme and so is
    // missing from "My Themes" instead.
    EXPECT_EQ(builtIns.size(), 38);
    EXPECT_FALSE(builtIns.contains(QStringLiteral("matrix")));
    EXPECT_FALSE(builtIns.contains(QStringLiteral("neon-tokyo")));
    EXPECT_EQ(outline(section(entries, QStringLiteral("My Themes"))), QStringList{QStringLiteral("Other [ ]")});
    EXPECT_TRUE(outline(entries).contains(QStringLiteral("\u2726 Remove Current Theme from Favorites")));

    // Every user theme a favourite: neither the empty text nor a theme entry under "My Themes".
    favs->set(QStringLiteral("other"), Favorites::Kind::theme, true);
    // isEmpty() also rules out the "None yet" text, which would be wrong here because user themes
    // do exist.
    EXPECT_TRUE(section(menu->entries(), QStringLiteral("My Themes")).isEmpty());
}

TEST_F(ThemeMenuTest, EditedBuiltInsAreMarkedAndTheRestoreEntriesFollowTheOverrides)
{
    // One override is enough for the whole test: it switches on "Restore All" in each case below,
    // while "Restore Default" depends on which theme is current.
    saveEditedBuiltIn(QStringLiteral("matrix"));
    putTheme(QStringLiteral("mine.quortheme"), QStringLiteral("mine"), QStringLiteral("Mine"));
    library->reload();
    ASSERT_TRUE(catalog().isModified(QStringLiteral("matrix")));

    struct Case {
        const char* current;
        bool restoreEnabled;
    };
    // Covers an unedited built-in, the edited one and a user theme. The last has no built-in
    // version to go back to, so its restore entry is off like the first one's.
    for (const Case& c : {Case{"neon-tokyo", false}, Case{"matrix", true}, Case{"mine", false}}) {
        SCOPED_TRACE(c.current);
        themes->setThemeID(QString::fromLatin1(c.current));
        const QList<MenuEntry> entries = menu->entries();
        const QStringList lines = outline(entries);
        // The note follows the name after two spaces and stays whether or not the theme is
        // current. Comparing with a std::string compares the characters; == between two char
        // pointers would compare addresses.
        EXPECT_TRUE(
            lines.contains(QStringLiteral("Green Rain  \u25CF modified") +
                           (c.current == std::string("matrix") ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"))));
        EXPECT_TRUE(lines.contains(QStringLiteral("Restore Default Theme\u2026") +
                                   (c.restoreEnabled ? QString() : QStringLiteral(" (disabled)"))));
        // No " (disabled)" in any of the three cases, since the matrix override exists whichever
        // theme is current.
        EXPECT_TRUE(lines.contains(QStringLiteral("Restore All Built-in Themes\u2026")));
        EXPECT_TRUE(
            lines.contains(QStringLiteral("Mine") +
                           (c.current == std::string("mine") ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"))));
    }

    // A favourite edited built-in: only under Favorites, the mark in front and the note behind.
    favs->set(QStringLiteral("matrix"), Favorites::Kind::theme, true);
    const QList<MenuEntry> entries = menu->entries();
    // The tick is off because the loop above left mine as the current theme.
    EXPECT_EQ(outline(section(entries, QStringLiteral("Favorites"))),
              QStringList{QStringLiteral("\u2726 Green Rain  \u25CF modified [ ]")});
    EXPECT_FALSE(idsOf(section(entries, QStringLiteral("Built-in"))).contains(QStringLiteral("matrix")));
}

TEST_F(ThemeMenuTest, AThemeNameWithControlsAndOverridesShowsOnOneLineInWrittenOrder)
{
    // As JSON escapes: a line break, ESC [31m and a right-to-left override.
    putTheme(QStringLiteral("evil.quortheme"), QStringLiteral("evil"),
             QStringLiteral(R"(Evil\n\u001b[31mX \u202eEMAN)"));
    // The raw string put the backslash escapes into the file as written, so it is the JSON parser
    // that turns them into real control characters during this reload.
    library->reload();
    ASSERT_TRUE(catalog().find(QStringLiteral("evil")));
    // The catalog keeps the name exactly as the file gives it. The cleaning is therefore seen in
    // the menu's title, not in the stored theme.
    EXPECT_EQ(catalog().find(QStringLiteral("evil"))->name, QStringLiteral("Evil\n\u001B[31mX \u202EEMAN"));
    // The line break leaves a single space, while the whole ESC [31m sequence and the direction
    // override leave nothing. The letters after the override keep their written order, EMAN.
    EXPECT_TRUE(outline(menu->entries()).contains(QStringLiteral("Evil X EMAN [ ]")));
}

TEST_F(ThemeMenuTest, AnOverrideEqualToItsBuiltInStillCountsAsModified)
{
    // Saves the original unchanged, which is why the saveEditedBuiltIn helper is not used. What
    // counts is that an override exists, not that it differs from the built-in.
    ASSERT_TRUE(library->saveOverride(*ThemeCatalog::original(QStringLiteral("synthwave"))));
    library->reload();
    themes->setThemeID(QStringLiteral("synthwave"));
    const QStringList lines = outline(menu->entries());
    EXPECT_TRUE(lines.contains(QStringLiteral("Restore Default Theme\u2026")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Restore All Built-in Themes\u2026")));
}

TEST_F(ThemeMenuTest, FilesThatFailToLoadAreListedInTheErrorSubmenuSortedByFile)
{
    // Written before the a- file, so that the sorted order checked below can't come from the order
    // of writing. This one is not valid JSON; the other parses but has neither id nor name.
    put(themesPath() + QStringLiteral("/b-broken.quortheme"), "{ not json");
    put(themesPath() + QStringLiteral("/a-nameless.quortheme"), R"({"schema": 1, "colors": {}})");
    library->reload();
    const QMap<QString, QString>& errors = library->errors();
    // The loop and the index accesses below rely on exactly two errors.
    ASSERT_EQ(errors.size(), 2);

    const QList<MenuEntry> mine = section(menu->entries(), QStringLiteral("My Themes"));
    ASSERT_EQ(mine.size(), 2); // the empty text, then the submenu
    EXPECT_EQ(mine[0].kind, Kind::text);
    const MenuEntry& sub = mine[1];
    EXPECT_EQ(sub.kind, Kind::submenu);
    EXPECT_EQ(sub.title, QStringLiteral("\u26A0\uFE0E 2 theme file(s) with errors"));
    ASSERT_EQ(sub.submenu.size(), 2);
    // QMap returns its keys in ascending order, so keys[0] is a-nameless.quortheme and keys[1] is
    // b-broken.quortheme, and index i means the same file in both lists.
    const QStringList keys = errors.keys();
    for (int i = 0; i < 2; ++i) {
        // The submenu entry shows a shortened title; the full text from the library appears once
        // the entry is chosen.
        EXPECT_EQ(sub.submenu[i].title, ThemeMenuItems::errorItemTitle(keys[i], errors.value(keys[i])));
        EXPECT_TRUE(sub.submenu[i].title.startsWith(keys[i] + QStringLiteral(": ")));
    }
    EXPECT_TRUE(sub.submenu[0].title.startsWith(QStringLiteral("a-nameless.quortheme: ")));

    // Choosing one shows the whole problem text under the file's name.
    menu->trigger(sub.submenu[1].actionID);
    // The id came from a nested entry, so trigger() has to reach entries inside the submenu too.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, keys[1]);
    EXPECT_EQ(dialogs.shown[0].informative, errors.value(keys[1]));
    // The test scripts no answer, as the message asks for no choice of its own.
    EXPECT_TRUE(dialogs.shown[0].buttons.isEmpty());
}

// Needs no fixture, because both title functions are static and work on their arguments alone.
TEST(ThemeMenuItemsText, ErrorTitlesCountFilesAndShowTheFirstNonEmptyLine)
{
    EXPECT_EQ(ThemeMenuItems::errorsTitle(1), QStringLiteral("\u26A0\uFE0E 1 theme file(s) with errors"));
    EXPECT_EQ(ThemeMenuItems::errorsTitle(12), QStringLiteral("\u26A0\uFE0E 12 theme file(s) with errors"));
    struct Case {
        const char* problem;
        const char* title;
    };
    // Leading blank lines are skipped, so "\n\nfirst after blanks\nmore" shows its third line. A
    // problem with no text at all still gives the file name, the colon and the trailing space.
    const Case cases[] = {
        {"bad colour\nsecond problem", "x.quortheme: bad colour"},
        {"\n\nfirst after blanks\nmore", "x.quortheme: first after blanks"},
        {"\n\n\n", "x.quortheme: "},
        {"", "x.quortheme: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThemeMenuItems::errorItemTitle(QStringLiteral("x.quortheme"), QString::fromUtf8(c.problem)),
                  QString::fromUtf8(c.title))
            << c.problem;
}

TEST_F(ThemeMenuTest, ChoosingAThemeMakesItCurrentAndChoosingTheTickedOneChangesNothing)
{
    themes->setThemeID(QStringLiteral("neon-tokyo"));
    // Attached after the starting theme is set, so that first change is not counted.
    QSignalSpy switched(themes.get(), &ThemeStore::themeIDChanged);
    menu->trigger(ThemeMenuItems::themePrefix + QStringLiteral("synthwave"));
    EXPECT_EQ(themes->themeID(), QStringLiteral("synthwave"));
    // The choice reaches the settings as well as the store in memory.
    EXPECT_EQ(defaults->string(QStringLiteral("theme")), QStringLiteral("synthwave"));
    EXPECT_EQ(switched.size(), 1);

    menu->trigger(ThemeMenuItems::themePrefix + QStringLiteral("synthwave"));
    // Still one signal in total: choosing the current theme again is not a change.
    EXPECT_EQ(switched.size(), 1);
    const QList<MenuEntry> builtIns = section(menu->entries(), QStringLiteral("Built-in"));
    // Counts the ticks instead of looking for synthwave, which also catches an old tick left
    // behind on neon-tokyo.
    EXPECT_EQ(std::count_if(builtIns.begin(), builtIns.end(), [](const MenuEntry& e) { return e.checked; }), 1);
}

TEST_F(ThemeMenuTest, TheCurrentThemeEntryAddsAndRemovesTheFavourite)
{
    themes->setThemeID(QStringLiteral("toxic"));
    // One id serves both directions. The title changes between Add and Remove, but the id does
    // not, so the same string can be triggered twice.
    const QString id = FavoriteCurrentMenuItem::actionID(Favorites::Kind::theme);
    menu->trigger(id);
    EXPECT_TRUE(favs->isFavorite(QStringLiteral("toxic"), Favorites::Kind::theme));
    EXPECT_TRUE(outline(menu->entries()).contains(QStringLiteral("\u2726 Remove Current Theme from Favorites")));
    menu->trigger(id);
    // The second trigger takes back the first, so the entry works as a toggle on whichever theme
    // is current.
    EXPECT_FALSE(favs->isFavorite(QStringLiteral("toxic"), Favorites::Kind::theme));
}

TEST_F(ThemeMenuTest, NewThemeFromCurrentMakesTheCopyCurrentAndOpensTheEditor)
{
    themes->setThemeID(QStringLiteral("synthwave"));
    menu->trigger(ThemeMenuItems::newAction);
    // The new id follows the shown name, Synth Pulse, with Custom added, and not the built-in's id
    // synthwave.
    EXPECT_EQ(themes->themeID(), QStringLiteral("synth-pulse-custom"));
    EXPECT_EQ(editorOpened, 1);
    ASSERT_TRUE(catalog().find(QStringLiteral("synth-pulse-custom")));
    // The copy is the section's single entry; the "None yet" text has gone.
    EXPECT_EQ(outline(section(menu->entries(), QStringLiteral("My Themes"))),
              QStringList{QStringLiteral("Synth Pulse Custom [x]")});

    // A copy that cannot be written leaves the current theme and the windows alone.
    ASSERT_TRUE(QDir(themesPath()).removeRecursively());
    // A plain file now occupies the folder's path, so no theme file can be created beneath it and
    // the next copy must fail.
    put(themesPath(), "a file where the folder was");
    menu->trigger(ThemeMenuItems::newAction);
    EXPECT_EQ(themes->themeID(), QStringLiteral("synth-pulse-custom"));
    // The count from the first, successful copy is unchanged, so the failed one did not open the
    // editor.
    EXPECT_EQ(editorOpened, 1);
    // The failure is reported to the user through a dialog.
    EXPECT_FALSE(dialogs.shown.empty());
}

TEST_F(ThemeMenuTest, ImportMakesTheImportedThemeCurrent)
{
    // Outside the library's folder, so the theme can't be found by a plain reload and has to come
    // in through the import.
    const QString source = root.filePath(QStringLiteral("outside/dusk.quortheme"));
    put(source,
        R"({"schema": 1, "id": "dusk", "name": "Dusk", "colors": {"background": "#101010", "text": "#EEEEEE", "accent": "#FF8800"}})");
    // The scripted dialog returns this path when the import asks for a file, so it must be set
    // before the trigger.
    dialogs.openAnswer = source;
    menu->trigger(ThemeMenuItems::importAction);
    EXPECT_EQ(themes->themeID(), QStringLiteral("dusk"));
    // The test never calls reload() itself; after the import the catalog already knows the theme.
    EXPECT_TRUE(catalog().find(QStringLiteral("dusk")));
}

TEST_F(ThemeMenuTest, FolderAndEditorEntriesReachTheDesktopAndTheWindow)
{
    menu->trigger(ThemeMenuItems::folderAction);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], QUrl::fromLocalFile(themesPath()));
    menu->trigger(ThemeMenuItems::editorAction);
    EXPECT_EQ(editorOpened, 1);
    // An unknown id is ignored: the editor count stays at 1.
    menu->trigger(QStringLiteral("no-such-entry"));
    EXPECT_EQ(editorOpened, 1);
}

TEST_F(ThemeMenuTest, ABoundMenuShowsTheEntriesAndFollowsAClick)
{
    themes->setThemeID(QStringLiteral("neon-tokyo"));
    // Gives the menu an error submenu, so that the binding is checked for nested entries as well.
    put(themesPath() + QStringLiteral("/broken.quortheme"), "{ not json");
    library->reload();
    QMenu qmenu;
    // Fills the menu at once: the lookups below run without a turn of the event loop.
    menu->bind(&qmenu);

    QAction* neon = actionTitled(qmenu, QStringLiteral("Neon Tokyo"));
    QAction* synth = actionTitled(qmenu, QStringLiteral("Synth Pulse"));
    ASSERT_TRUE(neon && synth);
    EXPECT_TRUE(neon->isChecked());
    EXPECT_FALSE(synth->isChecked());
    QAction* errors = actionTitled(qmenu, QStringLiteral("\u26A0\uFE0E 1 theme file(s) with errors"));
    ASSERT_TRUE(errors && errors->menu());
    EXPECT_EQ(errors->menu()->actions().size(), 1);
    EXPECT_FALSE(actionTitled(qmenu, QStringLiteral("Restore Default Theme\u2026"))->isEnabled());
    const QList<QAction*> sections = qmenu.actions();
    // Qt represents a menu section as a separator action that carries a text, hence both checks on
    // the same action. Built-in comes first since there are no favourites.
    EXPECT_TRUE(sections.first()->isSeparator());
    EXPECT_EQ(sections.first()->text(), QStringLiteral("Built-in"));

    qmenu.popup(QPoint(0, 0));
    // The click needs a visible menu that has been laid out, as its position comes from
    // actionGeometry().
    ASSERT_TRUE(TestLoop::waitUntil([&] { return qmenu.isVisible(); }));
    // Click the entry where the menu draws it.
    QAction* target = actionTitled(qmenu, QStringLiteral("Synth Pulse"));
    QTest::mouseClick(&qmenu, Qt::LeftButton, {}, qmenu.actionGeometry(target).center());
    // Waits for the store, not the menu, because the refill may follow the theme change later.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return themes->themeID() == QStringLiteral("synthwave"); }));

    // The refill ticks the new theme and unticks the old one.
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        // Looks the entry up on each attempt, since a refill may replace the actions and leave an
        // older pointer such as synth or target dangling. A moment without the entry counts as not
        // ready.
        QAction* now = actionTitled(qmenu, QStringLiteral("Synth Pulse"));
        return now && now->isChecked();
    }));
    EXPECT_FALSE(actionTitled(qmenu, QStringLiteral("Neon Tokyo"))->isChecked());
}

TEST_F(ThemeMenuTest, ABoundMenuKeepsTheTickWhenTheTickedEntryIsChosenAgain)
{
    themes->setThemeID(QStringLiteral("neon-tokyo"));
    QMenu qmenu;
    menu->bind(&qmenu);
    QAction* neon = actionTitled(qmenu, QStringLiteral("Neon Tokyo"));
    ASSERT_TRUE(neon);
    // Triggering a checkable QAction that is in no exclusive group flips its check mark. For the
    // ticked entry that would mean losing the tick although the theme has not changed.
    neon->trigger();
    EXPECT_TRUE(neon->isChecked());
    // Gives delayed work, such as a refill, the chance to run. The entry is then looked up afresh
    // in case it was replaced.
    TestLoop::spin(50);
    EXPECT_TRUE(actionTitled(qmenu, QStringLiteral("Neon Tokyo"))->isChecked());
    EXPECT_EQ(themes->themeID(), QStringLiteral("neon-tokyo"));
}

TEST_F(ThemeMenuTest, ABoundMenuIsRefilledAfterALibraryReload)
{
    QMenu qmenu;
    menu->bind(&qmenu);
    // Shows that the entry found later can't have been there from the start.
    EXPECT_FALSE(actionTitled(qmenu, QStringLiteral("Late Arrival")));
    putTheme(QStringLiteral("late.quortheme"), QStringLiteral("late"), QStringLiteral("Late Arrival"));
    library->reload();
    // The reload may reach the menu with a delay, so the test waits instead of checking straight
    // away.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return actionTitled(qmenu, QStringLiteral("Late Arrival")) != nullptr; }));
    // Without parentheses, because those belong to outline() and not to the entry's title.
    EXPECT_FALSE(actionTitled(qmenu, QStringLiteral("None yet \u2014 Import or New Theme from Current")));
}
