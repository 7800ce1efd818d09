/*
 * Makes the menu entry that toggles the current theme or prompt style, depending on the kind it
 * was built for. It caches no state: the title, the entry and the trigger each work out the
 * current id from the settings the favourites use.
 */
#include "ui/theme/FavoriteCurrentMenuItem.h"

#include "core/theme/FavoriteMark.h"
#include "ui/theme/CurrentChoice.h"

FavoriteCurrentMenuItem::FavoriteCurrentMenuItem(Favorites::Kind kind, Favorites& favs, const ThemeCatalog& catalog)
    : m_kind(kind), m_favs(favs), m_catalog(catalog)
{
}

QString FavoriteCurrentMenuItem::actionID(Favorites::Kind kind)
{
    // Each kind has its own id, so one trigger function can tell the two items apart.
    return kind == Favorites::Kind::prompt ? QStringLiteral("favorite-current-prompt")
                                           : QStringLiteral("favorite-current-theme");
}

QString FavoriteCurrentMenuItem::currentID() const
{
    const Defaults& defaults = m_favs.defaults();
    return m_kind == Favorites::Kind::prompt ? CurrentChoice::promptStyle(defaults, m_catalog)
                                             : CurrentChoice::themeID(defaults);
}

bool FavoriteCurrentMenuItem::isFavorite() const
{
    return m_favs.isFavorite(currentID(), m_kind);
}

QString FavoriteCurrentMenuItem::title() const
{
    return FavoriteMark::currentItemTitle(m_kind, isFavorite());
}

MenuEntry FavoriteCurrentMenuItem::entry() const
{
    // A plain action without a tick; the title alone tells the user the favourite's state.
    return MenuEntry::action(title(), actionID(m_kind));
}

void FavoriteCurrentMenuItem::trigger() const
{
    m_favs.toggle(currentID(), m_kind);
}
