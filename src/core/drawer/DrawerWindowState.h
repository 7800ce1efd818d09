#pragma once
// What the user is doing with the shared drawer in one window: the slot the menu commands act on, the
// slot whose widget holds that window's keyboard, the open picker, settings editor or command palette,
// and the kind armed for placing. Every window shows the same slots (the one DrawerModel), but each
// keeps this state of its own, so a panel opened in one window never moves into another and a new
// window's drawer never claims the keyboard a slot had in another window. Built by the application with
// each window and handed to the window's parts; never stored.
//
// Slot indexes are 0-based; an index outside the list does nothing. An open picker or settings editor
// follows its slot by id when slots move, and closes when its slot goes. Main thread only.
#include "core/widgetkit/WidgetKind.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <optional>

class DrawerModel;

class DrawerWindowState : public QObject {
    Q_OBJECT
public:
    explicit DrawerWindowState(DrawerModel& model, QObject* parent = nullptr);
    ~DrawerWindowState() override;

    DrawerModel& model() const { return m_model; }

    int focusedSlot() const { return m_focusedSlot; }
    // None: the terminal holds the keyboard.
    std::optional<int> keyFocusSlot() const { return m_keyFocusSlot; }
    std::optional<int> pickerSlot() const { return m_pickerSlot; }
    std::optional<int> settingsSlot() const { return m_settingsSlot; }
    std::optional<QUuid> pickerSlotID() const { return m_pickerSlotID; }
    std::optional<QUuid> settingsSlotID() const { return m_settingsSlotID; }
    bool paletteOpen() const { return m_paletteOpen; }
    std::optional<WidgetKind> armed() const { return m_armed; }
    // The slot with that id has its picker or settings editor open here.
    bool edits(const QUuid& slotID) const;

    // --- direct writes (views and menu commands) ---------------------------------------------------
    void setFocusedSlot(int index);
    void setKeyFocusSlot(std::optional<int> index);
    void setPickerSlot(std::optional<int> index);
    void setSettingsSlot(std::optional<int> index);
    void setPaletteOpen(bool open);
    void setArmed(std::optional<WidgetKind> kind);
    // The window's close action: picker, settings editor and palette all go.
    void closePanels();
    // The command palette opens; a picker open at the same time would sit over it, so it goes.
    void openPalette();

    // --- operations ---------------------------------------------------------------------------------
    // Gives the slot the kind (the shared model's set) and makes it the focused slot here.
    void set(int index, WidgetKind kind);
    void set(const QUuid& id, WidgetKind kind);
    void focus(int index);
    void focusTerminal();
    // Around the ring terminal, slot 0, slot 1, ...
    void cycleFocus(int delta);
    // Absent index: the focused slot.
    void openPicker(std::optional<int> index);
    void openSettings(int index);

signals:
    // focusedSlot or keyFocusSlot
    void focusChanged();
    // `focus` was asked for slot `index`, whether or not it already had the keyboard: a slot that has it
    // on one of its controls hands it to its widget's field again.
    void focusAsked(int index);
    // pickerSlot, settingsSlot or paletteOpen
    void panelsChanged();
    void armedChanged();

private:
    void followSlots();

    DrawerModel& m_model;
    // Empty once the model is gone: a window may be torn down after the drawer it showed.
    QPointer<DrawerModel> m_modelAlive;
    int m_focusedSlot = 0;
    std::optional<int> m_keyFocusSlot;
    std::optional<int> m_pickerSlot;
    std::optional<QUuid> m_pickerSlotID;
    std::optional<int> m_settingsSlot;
    std::optional<QUuid> m_settingsSlotID;
    WidgetKind m_settingsKind;
    bool m_paletteOpen = false;
    std::optional<WidgetKind> m_armed;
};
