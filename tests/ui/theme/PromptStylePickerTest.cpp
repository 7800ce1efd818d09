// The prompt-style choices, the picker and its menu, and the settings' list of rows.
#include "ui/theme/PromptStylePicker.h"

#include "ThemeViewFixture.h"
#include "core/shell/PromptSelection.h"
#include "support/TestLoop.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/theme/EntryMenu.h"
#include "ui/theme/FavoriteContextMenu.h"
#include "ui/theme/FavoriteSlot.h"
#include "ui/theme/FavoritesGroupHeader.h"
#include "ui/theme/PromptStyleRow.h"
#include "ui/theme/PromptStylesSettingsSection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

using Kind = Favorites::Kind;

// Follows the prompt-style choice through the places that offer it: the plain entry list, the menu
// items, the combo box, the status-bar menu and the rows of the settings section. Helpers flatten
// each of these into a list of strings, so order, ticks, dividers and captions can be compared at
// once. A choice goes from a widget to the stored setting and the state file, a favourite to the
// favourites store, and the widgets then refresh from there. Since a refresh may come later
// through the event loop, tests wait for the new layout before reading it.
QStringList tagsOf(const QList<PromptStylePicker::Entry>& entries)
{
    QStringList out;
    for (const auto& entry : entries)
        out << entry.tag;
    return out;
}

// "--" for a divider, else the title with "*" when ticked.
QStringList outline(const QList<MenuEntry>& items)
{
    QStringList out;
    for (const MenuEntry& item : items)
        out << (item.kind == MenuEntry::Kind::separator
                    ? QStringLiteral("--")
                    : item.title + (item.checked ? QStringLiteral(" *") : QString()));
    return out;
}

// The combo box's rows: "--" for separators, else the text.
QStringList rowsOf(const QComboBox& box)
{
    QStringList out;
    // QComboBox has no separator query; Qt marks such a row by storing "separator" under the
    // accessible description role, which is what is looked up here.
    for (int i = 0; i < box.count(); ++i)
        out << (box.itemData(i, Qt::AccessibleDescriptionRole).toString() == QStringLiteral("separator")
                    ? QStringLiteral("--")
                    : box.itemText(i));
    return out;
}

// "[FAVORITES]" for a caption, else the row's tag.
QStringList layoutOf(const PromptStylesSettingsSection& section)
{
    QStringList out;
    // Items that are neither a caption nor a style row are skipped, so the result shows just the
    // order of those two.
    for (QWidget* item : section.items()) {
        if (auto* caption = qobject_cast<FavoritesGroupHeader*>(item))
            out << u'[' + caption->title() + u']';
        else if (auto* row = qobject_cast<PromptStyleRow*>(item))
            out << row->tag();
    }
    return out;
}

// The titles come in the order of allCases(), which the lists under test have to follow.
QStringList styleTitles()
{
    QStringList out;
    for (PromptStyle style : PromptStyle::allCases())
        out << style.title();
    return out;
}

// The title of "keep" while no prompt framework is found; with one, its name takes the place of
// the words in brackets.
const QString kKeepTitle = QStringLiteral("Built-in \u2014 my own prompt (zsh default)");
// The title of "auto" up to the part that changes: what follows names the style or framework that
// auto resolves to at the moment.
const QString kAutoPrefix = QStringLiteral("Auto (my prompt if I have one, else theme default) \u2014 using ");

} // namespace

CyberTheme firstWithStyle(PromptStyle style)
{
    for (const CyberTheme& theme : ThemeCatalog::originals())
        if (theme.prompt.style == style)
            return theme;
    // ASSERT and FAIL return without a value and cannot be used in a function that returns a
    // theme, so the failure is recorded and an empty theme is handed back.
    ADD_FAILURE() << "no built-in theme has style " << style.rawValue().toStdString();
    return {};
}

using PromptPickerTest = ThemeViewFixture;

TEST_F(PromptPickerTest, EntriesAreKeepAutoAndTheTwentyStylesInOrder)
{
    const QList<PromptStylePicker::Entry> entries = PromptStylePicker::entries(catalog(), QStringLiteral("neon-tokyo"));
    // "keep", "auto" and twenty styles make 22. The size is asserted because the fixed indexes
    // below, up to 21, rely on it.
    ASSERT_EQ(entries.size(), 22);
    EXPECT_EQ(tagsOf(entries), PromptSelection::tags());
    EXPECT_EQ(entries[0].title, kKeepTitle);
    const CyberTheme neon = *catalog().find(QStringLiteral("neon-tokyo"));
    EXPECT_EQ(entries[1].title, kAutoPrefix + neon.prompt.style.title());
    QStringList titles;
    // The first two entries are not styles, so the comparison with the style titles starts at
    // index 2.
    for (qsizetype i = 2; i < entries.size(); ++i)
        titles << entries[i].title;
    EXPECT_EQ(titles, styleTitles());
    EXPECT_EQ(entries[2], (PromptStylePicker::Entry{QStringLiteral("builtin"), QStringLiteral("Neon Basic")}));
    EXPECT_EQ(entries[21].title, QStringLiteral("S \u00B7 Synth Banner"));
}

TEST_F(PromptPickerTest, TheFirstTwoTitlesNameWhatTheyUseNow)
{
    // A theme with style "d" makes the resolved name differ from what a fallback to the default
    // style would show.
    const CyberTheme minimal = firstWithStyle(PromptStyle::d);
    const CyberTheme first = catalog().builtIns().constFirst();
    EXPECT_EQ(PromptStylePicker::entries(catalog(), minimal.id)[1].title,
              kAutoPrefix + QStringLiteral("D \u00B7 Minimal Neon"));
    // An empty or unknown theme id is not an error: auto then names the style of the first
    // built-in theme.
    for (const QString& id : {QString(), QStringLiteral("no-such-theme")})
        EXPECT_EQ(PromptStylePicker::entries(catalog(), id)[1].title, kAutoPrefix + first.prompt.style.title())
            << id.toStdString();

    installFramework("eval \"$(starship init zsh)\"");
    const QList<PromptStylePicker::Entry> entries = PromptStylePicker::entries(catalog(), minimal.id);
    EXPECT_EQ(entries[0].title, QStringLiteral("Built-in \u2014 my own prompt (Starship)"));
    // With a framework present, auto names the user's own prompt even though the theme passed in
    // has style "d".
    EXPECT_EQ(entries[1].title, kAutoPrefix + QStringLiteral("Starship"));
}

TEST_F(PromptPickerTest, ItemsListKeepAndAutoThenTheStylesWithTheCurrentChoiceTicked)
{
    const QStringList items = outline(PromptStylePicker::items(*favs, catalog()));
    const CyberTheme neon = *catalog().find(QStringLiteral("neon-tokyo"));
    // Since + binds tighter than <<, the prefix, the style title and the tick join into one string
    // before it is appended. Nothing is stored, so the tick sits on auto.
    EXPECT_EQ(items, QStringList{kKeepTitle} << kAutoPrefix + neon.prompt.style.title() + QStringLiteral(" *")
                                             << QStringLiteral("--") << styleTitles());
}

TEST_F(PromptPickerTest, FavouritesAreListedOnceAtTheTopInListOrder)
{
    favs->set(QStringLiteral("c"), Kind::prompt, true);
    // "c" is marked before "auto", yet auto is expected first: favourites follow the order of the
    // full list, not the order in which they were marked.
    favs->set(QStringLiteral("auto"), Kind::prompt, true);
    defaults->set(QStringLiteral("promptStyle"), QStringLiteral("c"));
    QStringList styles = styleTitles();
    // A favourite moves instead of being copied, so its title leaves the group of styles, just as
    // auto leaves the group of "keep".
    styles.removeAll(QStringLiteral("C \u00B7 Corp Terminal"));
    const CyberTheme first = catalog().builtIns().constFirst();
    const QStringList expected = QStringList{QStringLiteral("\u2726 ") + kAutoPrefix + first.prompt.style.title(),
                                             QStringLiteral("\u2726 C \u00B7 Corp Terminal *"), QStringLiteral("--"),
                                             kKeepTitle, QStringLiteral("--")}
                                 << styles;
    EXPECT_EQ(outline(PromptStylePicker::items(*favs, catalog())), expected);

    // Both first entries favourites: no empty group between two dividers.
    favs->set(QStringLiteral("keep"), Kind::prompt, true);
    const QStringList lines = outline(PromptStylePicker::items(*favs, catalog()));
    // With "keep", "auto" and "c" all at the top the middle group is empty and its divider goes
    // too: 3 favourites, 1 divider and 19 styles make 23 lines.
    EXPECT_EQ(lines.count(QStringLiteral("--")), 1);
    EXPECT_EQ(lines.size(), 22 + 1);
}

TEST_F(PromptPickerTest, TheTickFollowsTheCanonicalFormOfTheStoredChoice)
{
    struct Case {
        const char* stored;
        bool framework;
        const char* ticked;
    };
    // Old or odd spellings are ticked by what they mean. "theme" depends on the user's setup:
    // without a framework it equals "auto", with one it becomes the theme's own style, here "a".
    // Unknown text falls back to "auto".
    const Case cases[] = {
        {"mine", false, "keep"},     {"theme", false, "auto"},    {"theme", true, "a"},
        {"Neural-Link", false, "a"}, {"nonsense", false, "auto"},
    };
    // A theme whose own style is "a", so "theme" with a framework resolves to it.
    defaults->set(QStringLiteral("theme"), firstWithStyle(PromptStyle::a).id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The cases share one home directory, so one without a framework has to remove the .zshrc
        // a previous case may have left.
        if (c.framework)
            installFramework("source ~/.p10k.zsh");
        else
            QFile::remove(home() + QStringLiteral("/.zshrc"));
        defaults->set(QStringLiteral("promptStyle"), QString::fromLatin1(c.stored));
        QStringList ticked;
        for (const MenuEntry& item : PromptStylePicker::items(*favs, catalog()))
            if (item.checked)
                ticked << item.actionID.mid(PromptStylePicker::actionPrefix.size());
        // Comparing the whole list also catches a missing tick or a second one.
        EXPECT_EQ(ticked, QStringList{QString::fromLatin1(c.ticked)});
    }
}

TEST_F(PromptPickerTest, ChoosingInThePickerStoresTheCanonicalTagAndTheStateFile)
{
    PromptStylePicker picker(*favs, catalog(), *shell);
    QComboBox* box = picker.comboBox();
    // The 22 choices plus the separator after "keep" and "auto".
    EXPECT_EQ(rowsOf(*box).size(), 23);
    EXPECT_EQ(rowsOf(*box)[2], QStringLiteral("--"));
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("auto"));

    const int router = box->findText(QStringLiteral("F \u00B7 Router CLI"));
    // findText gives -1 for a missing title, which must not go on to setCurrentIndex.
    ASSERT_GE(router, 0);
    box->setCurrentIndex(router);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand to stand for the click.
    emit box->activated(router);
    EXPECT_EQ(defaults->object(QStringLiteral("promptStyle")), QVariant(QStringLiteral("f")));
    QFile state(root.filePath(QStringLiteral("data/QuorTerm/state/prompt-style")));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    // The file holds the bare tag without a trailing newline.
    EXPECT_EQ(state.readAll(), QByteArray("f"));
    // The setting and the file were read at once, but the box is given time to catch up through
    // the event loop.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return box->currentData().toString() == QStringLiteral("f"); }));

    // A favourite moves to the top of the picker.
    favs->set(QStringLiteral("f"), Kind::prompt, true);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return box->itemText(0) == QStringLiteral("\u2726 F \u00B7 Router CLI"); }));
    // The chosen style is still selected after its row has moved to the top; an index kept from
    // before the move would point at another entry.
    EXPECT_EQ(box->currentIndex(), 0);
}

TEST_F(PromptPickerTest, ChoosingTheCurrentEntryAgainStoresNothing)
{
    defaults->set(QStringLiteral("promptStyle"), QStringLiteral("mine"));
    PromptStylePicker picker(*favs, catalog(), *shell);
    QComboBox* box = picker.comboBox();
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("keep"));
    // The spy starts after the setup, so the initial write of "mine" is not counted.
    QSignalSpy changes(defaults.get(), &Defaults::changed);
    emit box->activated(box->currentIndex());
    EXPECT_EQ(changes.size(), 0);
    // "mine" shows as "keep", but picking the entry that is already current must not rewrite the
    // stored spelling.
    EXPECT_EQ(defaults->object(QStringLiteral("promptStyle")), QVariant(QStringLiteral("mine")));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("data/QuorTerm/state/prompt-style"))));
}

TEST_F(PromptPickerTest, TheStatusBarMenuShowsThePickerThenTheCurrentStylesFavouriteItem)
{
    QMenu menu;
    PromptStylePicker::bindMenu(&menu, *favs, catalog(), *shell);
    const QList<QAction*> actions = menu.actions();
    // 22 choices and the divider among them, then a closing divider and the favourite item for the
    // current style.
    ASSERT_EQ(actions.size(), 22 + 1 + 2);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    EXPECT_EQ(actions.last()->text(), QStringLiteral("\u2726 Add Current Prompt Style to Favorites"));

    // Found by its title, since positions shift as soon as a favourite moves up.
    QAction* mainframe = nullptr;
    for (QAction* action : actions)
        if (action->text() == QStringLiteral("G \u00B7 Mainframe 3270"))
            mainframe = action;
    ASSERT_TRUE(mainframe);
    mainframe->trigger();
    // From here the menu may have been refilled, so its actions are fetched again each time
    // instead of being taken from the list above, whose pointers may be gone.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return shell->promptStyle(library->catalog()) == QStringLiteral("g"); }));

    // The refilled menu ticks it, and its last item now marks "g".
    ASSERT_TRUE(TestLoop::waitUntil([&] {
        for (QAction* action : menu.actions())
            if (action->text() == QStringLiteral("G \u00B7 Mainframe 3270"))
                return action->isChecked();
        return false;
    }));
    // This has to come after the wait for the tick: before the refill the last item would still
    // act on the previous style.
    menu.actions().last()->trigger();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return favs->isFavorite(QStringLiteral("g"), Kind::prompt); }));
    ASSERT_TRUE(TestLoop::waitUntil(
        [&] { return menu.actions().first()->text() == QStringLiteral("\u2726 G \u00B7 Mainframe 3270"); }));
    EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("\u2726 Remove Current Prompt Style from Favorites"));
}

TEST_F(PromptPickerTest, TheSettingsSectionGroupsFavouritesUnderCaptions)
{
    PromptStylesSettingsSection section(*catalog().find(QStringLiteral("neon-tokyo")), *favs, catalog(), *shell);
    QStringList all = PromptSelection::tags();
    // Without favourites there is a single group, and it gets no caption.
    EXPECT_EQ(layoutOf(section), all);

    favs->set(QStringLiteral("c"), Kind::prompt, true);
    favs->set(QStringLiteral("auto"), Kind::prompt, true);
    all.removeAll(QStringLiteral("c"));
    all.removeAll(QStringLiteral("auto"));
    // Again "auto" comes before "c" although it was marked second, and neither is repeated under
    // the second caption.
    const QStringList grouped = QStringList{QStringLiteral("[FAVORITES]"), QStringLiteral("auto"), QStringLiteral("c"),
                                            QStringLiteral("[ALL STYLES]")}
                                << all;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return layoutOf(section) == grouped; }));
    EXPECT_EQ(PromptStylesSettingsSection::hint(),
              QStringLiteral("Hover a row and click \u2726, or right-click, to add a favorite."));
}

TEST_F(PromptPickerTest, ClickingARowChoosesItsStyleAndTheSelectedRowIsChecked)
{
    // "mine" selects the "keep" row, so the stored text and the row's tag differ and a needless
    // rewrite would be noticed.
    defaults->set(QStringLiteral("promptStyle"), QStringLiteral("mine"));
    PromptStylesSettingsSection section(*catalog().find(QStringLiteral("neon-tokyo")), *favs, catalog(), *shell);
    // The rows need real geometry, because a click below is placed by the width of its button.
    section.resize(420, section.sizeHint().height());
    section.show();
    PromptStyleRow* keep = section.row(QStringLiteral("keep"));
    PromptStyleRow* holo = section.row(QStringLiteral("k"));
    ASSERT_TRUE(keep && holo);
    EXPECT_TRUE(keep->isSelected());
    EXPECT_TRUE(keep->rowButton()->isChecked());

    // The selected row again: nothing stored, nothing written.
    QTest::mouseClick(keep->rowButton(), Qt::LeftButton);
    EXPECT_EQ(defaults->object(QStringLiteral("promptStyle")), QVariant(QStringLiteral("mine")));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("data/QuorTerm/state/prompt-style"))));

    // The click lands 3 pixels from the right edge and 4 from the top, well away from the start of
    // the title, so the button has to react over its whole area.
    QTest::mouseClick(holo->rowButton(), Qt::LeftButton, {}, QPoint(holo->rowButton()->width() - 3, 4));
    EXPECT_EQ(defaults->object(QStringLiteral("promptStyle")), QVariant(QStringLiteral("k")));
    EXPECT_TRUE(holo->isSelected());
    EXPECT_TRUE(holo->rowButton()->isChecked());
    // The old row has to give up its check mark when another row is chosen.
    EXPECT_FALSE(keep->rowButton()->isChecked());
}

TEST_F(PromptPickerTest, TheStarOfAHoveredRowMarksItAndTheRowMovesUpWhole)
{
    PromptStylesSettingsSection section(*catalog().find(QStringLiteral("neon-tokyo")), *favs, catalog(), *shell);
    section.show();
    PromptStyleRow* banner = section.row(QStringLiteral("s"));
    ASSERT_TRUE(banner);
    // No real pointer enters the row in a test, so the enter event is made by hand. It has to come
    // before the click, because a slot without a visible star ignores clicks.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), banner->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(banner, &enter);
    QTest::mouseClick(banner->favoriteSlot(), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(favs->isFavorite(QStringLiteral("s"), Kind::prompt));
    // Index 0 is the favourites caption, so the new favourite belongs at 1. value() gives an empty
    // string when the list is too short, which lets the wait go on.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return layoutOf(section).value(1) == QStringLiteral("s"); }));
    // The row widget is moved, not made anew. That keeps pointers to it valid and its hover state
    // intact, as the next line confirms.
    EXPECT_EQ(section.row(QStringLiteral("s")), banner);
    EXPECT_TRUE(banner->isHovered());
}

TEST_F(PromptPickerTest, ARowsRightClickMenuWearsTheSectionsThemeAndFollowsIt)
{
    const CyberTheme tokyo = *catalog().find(QStringLiteral("neon-tokyo"));
    const CyberTheme toxic = *catalog().find(QStringLiteral("toxic"));
    PromptStylesSettingsSection section(tokyo, *favs, catalog(), *shell);
    PromptStyleRow* row = section.row(QStringLiteral("k"));
    ASSERT_TRUE(row);
    // A menu made without a parent belongs to the caller, here the unique_ptr.
    std::unique_ptr<QMenu> menu(row->contextMenu()->makeMenu(nullptr));
    EXPECT_EQ(menu->styleSheet(), ChromeStyle::menuSheet(tokyo));

    section.setTheme(toxic);
    // Both the row and its menu are fetched anew after the theme change: the new sheet is expected
    // of a menu made from now on, and reset() deletes the earlier one.
    menu.reset(section.row(QStringLiteral("k"))->contextMenu()->makeMenu(nullptr));
    EXPECT_EQ(menu->styleSheet(), ChromeStyle::menuSheet(toxic));
}
