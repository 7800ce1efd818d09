#pragma once
// The menu item that adds the current theme, or the current prompt style, to the favourites or
// removes it. The id is read from the settings when the item is built and again when it is chosen,
// so it always names what is current; menus holding it rebuild when the favourites or the choice
// change.
#include "core/theme/Favorites.h"
#include "ui/theme/MenuEntry.h"

class ThemeCatalog;

class FavoriteCurrentMenuItem {
public:
    FavoriteCurrentMenuItem(Favorites::Kind kind, Favorites& favs, const ThemeCatalog& catalog);

    // "favorite-current-theme" or "favorite-current-prompt".
    static QString actionID(Favorites::Kind kind);

    Favorites::Kind kind() const { return m_kind; }
    // The stored theme id ("neon-tokyo" when none), or the canonical tag of the stored prompt style.
    QString currentID() const;
    bool isFavorite() const;
    QString title() const;
    MenuEntry entry() const;
    // Toggles the current id.
    void trigger() const;

private:
    Favorites::Kind m_kind;
    Favorites& m_favs;
    const ThemeCatalog& m_catalog;
};
