/*
 * Describes the theme menu as a list of entries and carries out the entry that was chosen.
 * entries() builds the list from the store, the library and the favourites, giving each action a
 * string id; trigger() takes such an id back and finds the matching action. Changes in any of
 * those three models come out as the one signal changed, on which a menu attached through bind()
 * refreshes itself. Nothing is cached between the calls, so an id may be triggered after the
 * models have moved on.
 */
#include "ui/theme/ThemeMenuItems.h"

#include "core/theme/FavoriteMark.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeDialogs.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeName.h"
#include "core/theme/ThemeStore.h"
#include "ui/theme/EntryMenu.h"
#include "ui/theme/FavoriteCurrentMenuItem.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

namespace {

const QString kModified = QStringLiteral("  \u25CF modified");

QSet<QString> favoriteThemeIDs(const Favorites& favs)
{
    const QStringList ids = favs.ids(Favorites::Kind::theme);
    return {ids.begin(), ids.end()};
}

QString idOf(const CyberTheme& theme)
{
    return theme.id;
}

} // namespace

ThemeMenuItems::ThemeMenuItems(ThemeStore& themes, const ThemeActions::Env& env, std::function<void()> openEditor,
                               Favorites& favs, QObject* parent)
    : QObject(parent), m_themes(themes), m_env(env), m_openEditor(std::move(openEditor)), m_favs(favs)
{
    connect(&themes, &ThemeStore::themeIDChanged, this, &ThemeMenuItems::changed);
    connect(&themes, &ThemeStore::revisionChanged, this, &ThemeMenuItems::changed);
    connect(&env.library, &ThemeLibrary::revisionChanged, this, &ThemeMenuItems::changed);
    connect(&env.library, &ThemeLibrary::errorsChanged, this, &ThemeMenuItems::changed);
    connect(&favs, &Favorites::revisionChanged, this, &ThemeMenuItems::changed);
}

QList<MenuEntry> ThemeMenuItems::entries() const
{
    // One set serves the grouping and both sections below, so a favourite is listed at the top and
    // left out further down.
    const QSet<QString> favorites = favoriteThemeIDs(m_favs);
    const ThemeCatalog& catalog = m_env.library.catalog();
    QList<MenuEntry> out;

    const auto grouped = Favorites::grouped(catalog.all(), idOf, favorites);
    if (!grouped.favorites.isEmpty()) {
        out << MenuEntry::section(QStringLiteral("Favorites"));
        for (const CyberTheme& theme : grouped.favorites)
            out << item(theme, true);
    }

    // This heading and the next appear even when all their themes are favourites and nothing
    // follows them.
    out << MenuEntry::section(QStringLiteral("Built-in"));
    for (const CyberTheme& theme : catalog.builtIns())
        if (!favorites.contains(theme.id))
            out << item(theme, false);

    out << MenuEntry::section(QStringLiteral("My Themes"));
    const QList<CyberTheme>& user = catalog.user();
    // Tests for user themes as such, not for rows left to show: when each of them is a favourite,
    // the hint stays away.
    if (user.isEmpty())
        out << MenuEntry::text(QStringLiteral("None yet \u2014 Import or New Theme from Current"));
    for (const CyberTheme& theme : user)
        if (!favorites.contains(theme.id))
            out << item(theme, false);
    const QMap<QString, QString>& errors = m_env.library.errors();
    if (!errors.isEmpty()) {
        QList<MenuEntry> problems;
        // QMap iterates in key order: plain string order, as the list is meant to be.
        for (auto it = errors.cbegin(); it != errors.cend(); ++it)
            problems << MenuEntry::action(errorItemTitle(it.key(), it.value()), errorPrefix + it.key());
        out << MenuEntry::menu(errorsTitle(errors.size()), problems);
    }

    out << MenuEntry::separator();
    // A short-lived object makes the entry here, and trigger() makes another to act on it; the
    // static actionID() links the two.
    out << FavoriteCurrentMenuItem(Favorites::Kind::theme, m_favs, catalog).entry();
    out << MenuEntry::separator();
    out << MenuEntry::action(QStringLiteral("Theme Editor\u2026"), editorAction);
    out << MenuEntry::action(QStringLiteral("Import Theme\u2026 (.quortheme)"), importAction);
    out << MenuEntry::action(QStringLiteral("New Theme from Current"), newAction);
    out << MenuEntry::action(QStringLiteral("Export Current Theme\u2026"), exportAction);
    out << MenuEntry::action(QStringLiteral("Open Themes Folder"), folderAction);
    out << MenuEntry::separator();
    // The last argument follows the catalog: here whether the current theme is modified, in the
    // next entry whether there are overrides at all.
    out << MenuEntry::action(QStringLiteral("Restore Default Theme\u2026"), restoreAction,
                             catalog.isModified(m_themes.themeID()));
    out << MenuEntry::action(QStringLiteral("Restore All Built-in Themes\u2026"), restoreAllAction,
                             !catalog.overrides().isEmpty());
    return out;
}

// The tick compares ids with the store's current theme. The modified mark joins the title before
// menuTitle() adds the favourite's part, so both can appear on one item.
MenuEntry ThemeMenuItems::item(const CyberTheme& theme, bool favorite) const
{
    QString title = ThemeName::shown(theme);
    if (theme.isBuiltIn && m_env.library.catalog().isModified(theme.id))
        title += kModified;
    return MenuEntry::toggle(FavoriteMark::menuTitle(title, favorite), themePrefix + theme.id,
                             m_themes.themeID() == theme.id);
}

QString ThemeMenuItems::errorsTitle(qsizetype count)
{
    // "%n" and "(s)" are Qt's plural form: a translation can say it properly.
    return QCoreApplication::translate("ThemeMenuItems", "\u26A0\uFE0E %n theme file(s) with errors", nullptr,
                                       int(count));
}

// A menu item has one line, so only the first non-empty line of the problem is used: "\nbad
// colour\nline 3" under the key k gives "k: bad colour". An empty problem leaves "k: ".
QString ThemeMenuItems::errorItemTitle(const QString& key, const QString& problem)
{
    const QStringList lines = problem.split(u'\n', Qt::SkipEmptyParts);
    return key + QStringLiteral(": ") + (lines.isEmpty() ? QString() : lines.constFirst());
}

// The ids are the ones entries() hands out, so a new action needs a branch here as well. Theme and
// error ids are matched by prefix and carry their key after it; an id that fits no branch does
// nothing.
void ThemeMenuItems::trigger(const QString& actionID)
{
    if (actionID.startsWith(themePrefix)) {
        const QString id = actionID.mid(themePrefix.size());
        // Choosing the ticked theme again keeps it; setting it anew would re-apply it everywhere.
        if (m_themes.themeID() != id)
            m_themes.setThemeID(id);
    } else if (actionID.startsWith(errorPrefix)) {
        const QString key = actionID.mid(errorPrefix.size());
        // The library may have reloaded since the menu was built; if the error is gone by now, the
        // click does nothing.
        const auto found = m_env.library.errors().constFind(key);
        if (found != m_env.library.errors().cend())
            m_env.dialogs.ask({key, found.value(), {}});
    } else if (actionID == FavoriteCurrentMenuItem::actionID(Favorites::Kind::theme)) {
        FavoriteCurrentMenuItem(Favorites::Kind::theme, m_favs, m_env.library.catalog()).trigger();
    } else if (actionID == editorAction) {
        if (m_openEditor)
            m_openEditor();
    } else if (actionID == importAction) {
        // The new theme becomes current through the callback, so nothing changes here unless
        // importTheme() calls it with an id.
        ThemeActions::importTheme(m_env, [this](const QString& id) { m_themes.setThemeID(id); });
    } else if (actionID == newAction) {
        // Without an id, neither the current theme nor the editor is touched. The new theme is
        // made current first because an editor window loads the current theme when it is created.
        if (const auto id = ThemeActions::newFromCurrent(m_env, m_themes.theme())) {
            m_themes.setThemeID(*id);
            if (m_openEditor)
                m_openEditor();
        }
    } else if (actionID == exportAction) {
        ThemeActions::exportTheme(m_env, m_themes.theme());
    } else if (actionID == folderAction) {
        ThemeActions::openFolder(m_env);
    } else if (actionID == restoreAction) {
        ThemeActions::confirmRestore(m_env, m_themes.themeID());
    } else if (actionID == restoreAllAction) {
        ThemeActions::confirmRestoreAll(m_env);
    }
}

EntryMenu* ThemeMenuItems::bind(QMenu* menu)
{
    // The menu may outlive this object (the status bar's menu and the window close at different times).
    const QPointer<ThemeMenuItems> self(this);
    // Both callbacks check the guarded pointer: once this object is gone the menu comes out empty
    // and clicks are ignored.
    auto* bound = new EntryMenu(
        menu, [self] { return self ? self->entries() : QList<MenuEntry>{}; },
        [self](const QString& id) {
            if (self)
                self->trigger(id);
        });
    // Qt drops this connection when either object is destroyed, so it needs no guard of its own.
    connect(this, &ThemeMenuItems::changed, bound, &EntryMenu::refreshLater);
    return bound;
}
