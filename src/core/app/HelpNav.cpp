/*
 * Stores the selected section before it emits, so slots that call selected() read the new value.
 */
#include "core/app/HelpNav.h"

#include "core/app/HelpBook.h"

HelpNav::HelpNav(QObject* parent) : QObject(parent), m_selected(HelpBook::whatsNewID) {}

void HelpNav::setSelected(const std::optional<QString>& id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    emit selectedChanged();
}
