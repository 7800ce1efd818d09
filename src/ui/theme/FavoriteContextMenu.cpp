/*
 * Answers a right-click on a widget with a menu of one action that toggles a favourite. The menu
 * is built anew for each request and deletes itself when closed, so its title is never left over
 * from an earlier state.
 */
#include "ui/theme/FavoriteContextMenu.h"

#include "core/theme/FavoriteMark.h"
#include "ui/kit/ThemedPopup.h"

#include <QMenu>
#include <QWidget>

namespace {

const QString kToggle = QStringLiteral("toggle-favorite");

} // namespace

FavoriteContextMenu::FavoriteContextMenu(QWidget* target, const QString& id, Favorites::Kind kind, Favorites& favs)
    : QObject(target), m_target(target), m_id(id), m_kind(kind), m_favs(favs)
{
    // With this policy Qt emits customContextMenuRequested in place of calling the widget's
    // contextMenuEvent().
    target->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(target, &QWidget::customContextMenuRequested, this, &FavoriteContextMenu::popUp);
}

MenuEntry FavoriteContextMenu::entry() const
{
    return MenuEntry::action(FavoriteMark::toggleTitle(m_favs.isFavorite(m_id, m_kind)), kToggle);
}

QMenu* FavoriteContextMenu::makeMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    const MenuEntry one = entry();
    // The row that asked may be rebuilt (and this object with it) once the favourite changes.
    Favorites* favs = &m_favs;
    menu->addAction(one.title, menu, [favs, id = m_id, kind = m_kind] { favs->toggle(id, kind); });
    if (m_chrome)
        ThemedPopup::style(menu, *m_chrome);
    return menu;
}

void FavoriteContextMenu::popUp(const QPoint& pos)
{
    QMenu* menu = makeMenu(m_target);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // popup() returns while the menu is still open, hence the heap object; it wants global
    // coordinates, and the request comes in the target's own.
    menu->popup(m_target->mapToGlobal(pos));
}
