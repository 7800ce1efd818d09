/*
 * Turns a list of MenuEntry values into the actions of a QMenu and hands the id of a chosen action
 * to the trigger. The constructor, the menu's aboutToShow and a direct or queued refresh all lead
 * to the same refill, which asks the build function for a new list and replaces what the menu
 * held. Submenus are filled by the same function with the same trigger.
 */
#include "ui/theme/EntryMenu.h"

#include <QAction>
#include <QMenu>

EntryMenu::EntryMenu(QMenu* menu, Build build, Trigger trigger)
    : QObject(menu), m_menu(menu), m_build(std::move(build)), m_trigger(std::move(trigger))
{
    connect(menu, &QMenu::aboutToShow, this, &EntryMenu::refresh);
    refresh();
}

void EntryMenu::refresh()
{
    // Cleared before the list is built, so a refreshLater() made during the build queues another
    // refill. A direct refresh does not take back a queued one, which still runs.
    m_pending = false;
    if (m_menu && m_build)
        fill(*m_menu, m_build(), m_trigger);
}

void EntryMenu::refreshLater()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &EntryMenu::refresh, Qt::QueuedConnection);
}

void EntryMenu::fill(QMenu& menu, const QList<MenuEntry>& entries, const Trigger& trigger)
{
    // clear() leaves the submenus of the last fill behind as children of the menu.
    for (QAction* old : menu.actions())
        if (QMenu* sub = old->menu(); sub && sub->parent() == &menu)
            delete sub;
    menu.clear();
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::section:
            menu.addSection(entry.title);
            break;
        case MenuEntry::Kind::separator:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::text:
            menu.addAction(entry.title)->setEnabled(false);
            break;
        case MenuEntry::Kind::submenu: {
            QMenu* sub = menu.addMenu(entry.title);
            sub->setEnabled(entry.enabled);
            fill(*sub, entry.submenu, trigger);
            break;
        }
        case MenuEntry::Kind::action: {
            QAction* action = menu.addAction(entry.title);
            action->setCheckable(entry.checkable);
            action->setChecked(entry.checked);
            action->setEnabled(entry.enabled);
            action->setData(entry.actionID);
            // The id, the tick and the trigger are captured by value, because the entry list need
            // not live as long as the action.
            QObject::connect(action, &QAction::triggered, action,
                             [&menu, action, checked = entry.checked, id = entry.actionID, trigger] {
                                 // Qt has already flipped the tick of a checkable action when this
                                 // runs, so the entry's value is put back: a ticked entry arrives
                                 // here unticked and is ticked again.
                                 if (action->isCheckable())
                                     action->setChecked(checked);
                                 if (!trigger || id.isEmpty())
                                     return;
                                 // After the menu is done with the action: the trigger may open a
                                 // modal dialog, and the refill it causes replaces this action.
                                 QMetaObject::invokeMethod(
                                     &menu, [trigger, id] { trigger(id); }, Qt::QueuedConnection);
                             });
            break;
        }
        }
    }
}
