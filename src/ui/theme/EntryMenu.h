#pragma once
// Keeps a QMenu filled from an entry list. The list is built again whenever the menu is about to
// show and, coalesced on the event loop, whenever the owner says its models changed.
#include "ui/theme/MenuEntry.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>

class EntryMenu : public QObject {
    Q_OBJECT

public:
    using Build = std::function<QList<MenuEntry>()>;
    using Trigger = std::function<void(const QString& actionID)>;

    // Owned by the menu; fills it at once.
    EntryMenu(QMenu* menu, Build build, Trigger trigger);

    QMenu* menu() const { return m_menu; }
    // Refills the menu now.
    void refresh();
    // Refills the menu once the current event is done; several calls make one refill.
    void refreshLater();

    // Replaces the menu's actions by the entries. A chosen entry reaches `trigger` from the event loop,
    // once the menu is done with its action. A checkable action keeps the tick its entry gives
    // (choosing a ticked entry does not untick it): the model decides, and the next refill shows it.
    static void fill(QMenu& menu, const QList<MenuEntry>& entries, const Trigger& trigger);

private:
    QPointer<QMenu> m_menu;
    Build m_build;
    Trigger m_trigger;
    bool m_pending = false;
};
