/*
 * Keeps one window's focus and open panels in step with a slot list that other windows and the
 * shuffle can change. The object enters itself in the model's m_windows, where shuffleStep asks
 * edits() before it changes a slot, and followSlots runs on each slotsChanged. A panel is held as
 * an index and a slot id: the id finds the slot again after a change, and the index is refreshed
 * from it. Setters emit only when something changes; the operations check the index, open the
 * drawer where needed and then go through the setters.
 */
#include "core/drawer/DrawerWindowState.h"

#include "core/drawer/DrawerModel.h"

#include <algorithm>

DrawerWindowState::DrawerWindowState(DrawerModel& model, QObject* parent)
    : QObject(parent), m_model(model), m_modelAlive(&model)
{
    // The list holds plain pointers, so the destructor has to take this one out again.
    m_model.m_windows.append(this);
    connect(&m_model, &DrawerModel::slotsChanged, this, &DrawerWindowState::followSlots);
}

DrawerWindowState::~DrawerWindowState()
{
    // m_model is a reference and dangles once the model is destroyed; the QPointer is null by then
    // and keeps the list from being touched.
    if (m_modelAlive)
        m_model.m_windows.removeAll(this);
}

bool DrawerWindowState::edits(const QUuid& slotID) const
{
    // An empty optional equals no id, so a closed panel matches no slot.
    return m_pickerSlotID == slotID || m_settingsSlotID == slotID;
}

// An open picker follows its slot to its new place and closes when the slot is gone; an open settings
// editor also closes when its slot shows another kind, since its form belongs to the old one. The
// focused slot stays inside the list.
void DrawerWindowState::followSlots()
{
    bool panels = false;
    if (m_pickerSlotID) {
        const int index = m_model.indexOf(*m_pickerSlotID);
        const std::optional<int> now = index < 0 ? std::nullopt : std::optional<int>(index);
        if (!now)
            m_pickerSlotID.reset();
        // With the picker on slot 2 and slot 0 removed, now is 1 and differs, so a signal is due;
        // a change that leaves the slot in place gives none.
        panels |= now != m_pickerSlot;
        m_pickerSlot = now;
    }
    if (m_settingsSlotID) {
        const int index = m_model.indexOf(*m_settingsSlotID);
        std::optional<int> now;
        if (index >= 0 && m_model.slotList()[index].kind == m_settingsKind)
            now = index;
        else
            m_settingsSlotID.reset();
        panels |= now != m_settingsSlot;
        m_settingsSlot = now;
    }
    // Sent once, after both panels are up to date, so a listener does not see one of them still at
    // its old index.
    if (panels)
        emit panelsChanged();
    // With focus on 4 and three slots left this gives 2; an empty list gives 0, not -1.
    setFocusedSlot(std::min(m_focusedSlot, std::max(m_model.slotCount() - 1, 0)));
}

void DrawerWindowState::setFocusedSlot(int index)
{
    if (m_focusedSlot == index)
        return;
    m_focusedSlot = index;
    emit focusChanged();
}

void DrawerWindowState::setKeyFocusSlot(std::optional<int> index)
{
    if (m_keyFocusSlot == index)
        return;
    m_keyFocusSlot = index;
    emit focusChanged();
}

void DrawerWindowState::setPickerSlot(std::optional<int> index)
{
    std::optional<QUuid> id;
    if (index && m_model.contains(*index))
        id = m_model.slotList()[*index].id;
    // Both must match, because the same index can stand for another slot after a move.
    if (m_pickerSlot == index && m_pickerSlotID == id)
        return;
    m_pickerSlot = index;
    m_pickerSlotID = id;
    emit panelsChanged();
}

void DrawerWindowState::setSettingsSlot(std::optional<int> index)
{
    std::optional<QUuid> id;
    if (index && m_model.contains(*index)) {
        id = m_model.slotList()[*index].id;
        // followSlots compares against this kind. It is set before the unchanged test below, so
        // asking again for the same slot still refreshes it.
        m_settingsKind = m_model.slotList()[*index].kind;
    }
    if (m_settingsSlot == index && m_settingsSlotID == id)
        return;
    m_settingsSlot = index;
    m_settingsSlotID = id;
    emit panelsChanged();
}

void DrawerWindowState::setPaletteOpen(bool open)
{
    if (m_paletteOpen == open)
        return;
    m_paletteOpen = open;
    emit panelsChanged();
}

void DrawerWindowState::setArmed(std::optional<WidgetKind> kind)
{
    if (m_armed == kind)
        return;
    m_armed = kind;
    emit armedChanged();
}

void DrawerWindowState::closePanels()
{
    // Worked out before the resets, so that closing several panels sends one signal and closing
    // none sends nothing.
    const bool changed = m_pickerSlot || m_settingsSlot || m_paletteOpen || m_pickerSlotID || m_settingsSlotID;
    m_pickerSlot.reset();
    m_pickerSlotID.reset();
    m_settingsSlot.reset();
    m_settingsSlotID.reset();
    m_paletteOpen = false;
    if (changed)
        emit panelsChanged();
}

void DrawerWindowState::openPalette()
{
    setPickerSlot(std::nullopt);
    setPaletteOpen(true);
}

void DrawerWindowState::set(int index, WidgetKind kind)
{
    if (!m_model.contains(index) || !m_model.rules().contains(kind))
        return;
    m_model.set(index, kind);
    setFocusedSlot(index);
}

void DrawerWindowState::set(const QUuid& id, WidgetKind kind)
{
    // The index is looked up at the moment of the call, so a caller may hold an id while slots
    // move; an id no longer in the list is ignored.
    const int index = m_model.indexOf(id);
    if (index >= 0)
        set(index, kind);
}

void DrawerWindowState::focus(int index)
{
    if (!m_model.contains(index))
        return;
    m_model.openDrawer();
    setFocusedSlot(index);
    setKeyFocusSlot(index);
    // Sent last, so a listener finds the drawer asked to open and both slot indexes already set.
    emit focusAsked(index);
}

void DrawerWindowState::focusTerminal()
{
    // focusedSlot stays as it was, so openPicker without an index still acts on the last focused
    // slot.
    setKeyFocusSlot(std::nullopt);
}

void DrawerWindowState::cycleFocus(int delta)
{
    // Position 0 is the terminal and slot n is position n + 1. The extra place also keeps the ring
    // at 1 for an empty list, so the remainder below never divides by zero.
    const qint64 ring = qint64(m_model.slotCount()) + 1;
    const qint64 current = m_keyFocusSlot ? qint64(*m_keyFocusSlot) + 1 : 0;
    // C++ remainders can be negative, hence the second step. With three slots, going back from the
    // terminal gives -1 % 4 = -1, then 3, which is slot 2.
    const qint64 position = ((current + delta) % ring + ring) % ring;
    if (position == 0)
        focusTerminal();
    else
        focus(int(position - 1));
}

void DrawerWindowState::openPicker(std::optional<int> index)
{
    const int target = index.value_or(m_focusedSlot);
    // Checked after the fallback, since the focused index 0 is itself outside an empty list.
    if (!m_model.contains(target))
        return;
    m_model.openDrawer();
    setPaletteOpen(false);
    setFocusedSlot(target);
    setPickerSlot(target);
}

void DrawerWindowState::openSettings(int index)
{
    if (!m_model.contains(index))
        return;
    m_model.openDrawer();
    // Each setter sends its own panelsChanged, so the other panels close first and no listener
    // sees them open beside the new editor.
    setPickerSlot(std::nullopt);
    setPaletteOpen(false);
    setFocusedSlot(index);
    setSettingsSlot(index);
}
