/*
 * Turns the prompt styles into menu items and offers them both as a combo box and as the entries
 * of a bound menu. entries() lists the choices, grouped() splits off the favourites, and items()
 * adds ticks and dividers; rebuild() and menuEntries() both start from items(). An item carries
 * its tag behind actionPrefix, and a choice ends in select(), which stores it through ShellSetup.
 * Neither view is edited in place: a change to the favourites or to a relevant stored setting has
 * it filled again.
 */
#include "ui/theme/PromptStylePicker.h"

#include "core/shell/PromptSelection.h"
#include "core/term/ShellSetup.h"
#include "core/theme/FavoriteMark.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "ui/theme/CurrentChoice.h"
#include "ui/theme/EntryMenu.h"
#include "ui/theme/FavoriteCurrentMenuItem.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>

namespace {

// The two choices that are not PromptStyle cases; items() knows them by these tags and puts them
// in a group of their own.
const QString kKeep = QStringLiteral("keep");
const QString kAuto = QStringLiteral("auto");

// Gives Favorites::grouped() the tag that identifies an entry.
QString tagOf(const PromptStylePicker::Entry& entry)
{
    return entry.tag;
}

} // namespace

QList<PromptStylePicker::Entry> PromptStylePicker::entries(const ThemeCatalog& catalog, const QString& themeID)
{
    // The theme matters only for the "auto" title, through its own prompt style. Nothing is cached
    // here, so the titles are as fresh as the latest call.
    const CyberTheme theme = catalog.theme(themeID);
    const bool framework = ShellSetup::userHasPromptFramework();
    const QString userPrompt = ShellSetup::userPromptName();
    const QString autoUses =
        PromptSelection::autoResolvesTo(framework, ShellSetup::userPromptName(), theme.prompt.style);
    QList<Entry> out{
        {kKeep, QStringLiteral("Built-in \u2014 my own prompt (%1)").arg(userPrompt)},
        {kAuto, QStringLiteral("Auto (my prompt if I have one, else theme default) \u2014 using ") + autoUses},
    };
    for (PromptStyle style : PromptStyle::allCases())
        out.append({style.rawValue(), style.title()});
    return out;
}

Favorites::Grouped<PromptStylePicker::Entry> PromptStylePicker::grouped(const Favorites& favs,
                                                                        const ThemeCatalog& catalog)
{
    // With no theme stored an empty id goes to entries(), and the catalogue's fallback theme
    // supplies the style behind the "auto" title.
    return favs.grouped(
        entries(catalog, CurrentChoice::text(favs.defaults(), ShellSetup::themeKey).value_or(QString())),
        Favorites::Kind::prompt, tagOf);
}

void PromptStylePicker::select(const ThemeCatalog& catalog, const QString& tag, ShellSetup& shell)
{
    if (tag != shell.promptStyle(catalog))
        shell.setPromptStyle(catalog, tag);
}

QList<MenuEntry> PromptStylePicker::items(const Favorites& favs, const ThemeCatalog& catalog)
{
    const Favorites::Grouped<Entry> split = grouped(favs, catalog);
    const QString current = ShellSetup::promptStyle(favs.defaults(), catalog);
    // Group 0 takes the favourites, 1 "keep" and "auto", 2 the styles. A favourite leaves its
    // usual group: with "keep" marked, group 1 holds "auto" alone.
    QList<QList<MenuEntry>> groups(3);
    for (const Entry& entry : split.favorites)
        groups[0] << MenuEntry::toggle(FavoriteMark::menuTitle(entry.title, true), actionPrefix + entry.tag,
                                       entry.tag == current);
    for (const Entry& entry : split.rest)
        groups[entry.tag == kKeep || entry.tag == kAuto ? 1 : 2]
            << MenuEntry::toggle(entry.title, actionPrefix + entry.tag, entry.tag == current);
    // A group left empty by the favourites gets no divider of its own.
    QList<MenuEntry> out;
    for (const QList<MenuEntry>& group : groups) {
        if (group.isEmpty())
            continue;
        // The divider goes in front of a group and only after earlier items, so the list neither
        // starts nor ends with one. Without favourites it reads "keep", "auto", divider, styles.
        if (!out.isEmpty())
            out << MenuEntry::separator();
        out << group;
    }
    return out;
}

QList<MenuEntry> PromptStylePicker::menuEntries(Favorites& favs, const ThemeCatalog& catalog)
{
    QList<MenuEntry> out = items(favs, catalog);
    out << MenuEntry::separator() << FavoriteCurrentMenuItem(Favorites::Kind::prompt, favs, catalog).entry();
    return out;
}

void PromptStylePicker::trigger(const QString& actionID, Favorites& favs, const ThemeCatalog& catalog,
                                ShellSetup& shell)
{
    // The prefix tells a style choice from the favourite item: "prompt-style:auto" selects "auto".
    // An id that is neither does nothing.
    if (actionID.startsWith(actionPrefix))
        select(catalog, actionID.mid(actionPrefix.size()), shell);
    else if (actionID == FavoriteCurrentMenuItem::actionID(Favorites::Kind::prompt))
        FavoriteCurrentMenuItem(Favorites::Kind::prompt, favs, catalog).trigger();
}

EntryMenu* PromptStylePicker::bindMenu(QMenu* menu, Favorites& favs, const ThemeCatalog& catalog, ShellSetup& shell)
{
    // The callbacks hold references, so favs, catalog and shell must outlive the menu that owns
    // this object.
    auto* bound = new EntryMenu(
        menu, [&favs, &catalog] { return menuEntries(favs, catalog); },
        [&favs, &catalog, &shell](const QString& id) { trigger(id, favs, catalog, shell); });
    // With the bound object as context, both connections end when it is destroyed.
    connect(&favs, &Favorites::revisionChanged, bound, &EntryMenu::refreshLater);
    connect(&favs.defaults(), &Defaults::changed, bound, [bound](const QString& key) {
        if (CurrentChoice::concerns(key))
            bound->refreshLater();
    });
    return bound;
}

PromptStylePicker::PromptStylePicker(Favorites& favs, const ThemeCatalog& catalog, ShellSetup& shell, QWidget* parent)
    : QWidget(parent), m_shell(shell), m_favs(favs), m_catalog(catalog)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(title, this);
    m_combo = new QComboBox(this);
    m_combo->setAccessibleName(title);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_label->setBuddy(m_combo);
    row->addWidget(m_label);
    row->addWidget(m_combo, 1);
    // activated comes from the user's choice only, not from setCurrentIndex() in rebuild(), so
    // filling the box cannot store a style. It also comes when the shown item is picked again;
    // select() then stores nothing.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        const QString tag = m_combo->itemData(index).toString();
        if (!tag.isEmpty())
            select(m_catalog, tag, m_shell);
        // The combo box shows what was chosen; the stored choice decides what stays shown.
        rebuildLater();
    });
    connect(&m_favs, &Favorites::revisionChanged, this, &PromptStylePicker::rebuildLater);
    connect(&m_favs.defaults(), &Defaults::changed, this, [this](const QString& key) {
        if (CurrentChoice::concerns(key))
            rebuildLater();
    });
    rebuild();
}

void PromptStylePicker::setLabelVisible(bool visible)
{
    m_label->setVisible(visible);
}

void PromptStylePicker::rebuildLater()
{
    // One choice can ask for several refills, from the stored setting's signal and from the
    // activated handler; the flag folds them into one.
    if (m_pending)
        return;
    m_pending = true;
    // Queued, so the combo box is not cleared while it is still delivering its own signal.
    QMetaObject::invokeMethod(this, &PromptStylePicker::rebuild, Qt::QueuedConnection);
}

void PromptStylePicker::rebuild()
{
    // Reset before the work, so a change arriving during the refill queues another one.
    m_pending = false;
    // Clearing and filling move the current index; listeners on the combo box hear nothing of
    // these passing states.
    const QSignalBlocker quiet(m_combo);
    m_combo->clear();
    // Stays -1, which shows no selection, if no item is ticked.
    int current = -1;
    for (const MenuEntry& item : items(m_favs, m_catalog)) {
        if (item.kind == MenuEntry::Kind::separator) {
            m_combo->insertSeparator(m_combo->count());
            continue;
        }
        // The count before adding is the index the item will get. Dividers take an index too:
        // without favourites "keep" is 0, "auto" 1, the divider 2 and the first style 3.
        if (item.checked)
            current = m_combo->count();
        // The item data is the bare tag, without the prefix, as select() expects it.
        m_combo->addItem(item.title, item.actionID.mid(actionPrefix.size()));
    }
    m_combo->setCurrentIndex(current);
}
