#pragma once
// The panel in which the user edits one drawer slot's settings: a form built from the slot kind's settings
// schema (text fields, masked fields for secrets, option chips, the ssh host menu, a file or folder
// chooser, the weather place look-up and location fix), with Save and Cancel. The rules live in
// SlotSettingsForm; this draws it and forwards input. Escape, Close and Cancel run `close` without saving;
// a successful Save (the button, or Return in a field) stores and then runs `close`.
//
// Opened stand-alone with the drawer and a slot index; the host removes it after `close`.
#include "core/drawer/SlotSettingsForm.h"
#include "ui/drawer/FloatingPanel.h"

#include <QHash>
#include <functional>
#include <optional>

class OptionChips;
class OutlineButton;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

class SlotSettingsEditor : public FloatingPanel {
    Q_OBJECT
public:
    // Asks for a path: a folder when `folder`, else a file; none when the user cancels.
    using PathChooser = std::function<std::optional<QString>(QWidget* parent, bool folder)>;

    static constexpr int maxWidth = 560;

    SlotSettingsEditor(const CyberTheme& theme, DrawerModel& drawer, int slot, std::function<void()> close,
                       SlotSettingsForm::Environment environment = {}, QWidget* parent = nullptr);

    SlotSettingsForm& form() { return *m_form; }
    // Sizes the panel for the area it floats over: at most 560 wide and the area's height less 40.
    void fitTo(const QSize& available) override;
    void setPathChooser(PathChooser chooser) { m_chooser = std::move(chooser); }

    // The input of a text or secret field; none for option fields.
    QLineEdit* input(const QString& key) const { return m_inputs.value(key); }
    OptionChips* chips(const QString& key) const { return m_chips.value(key); }
    QAbstractButton* removeButton(const QString& key) const;
    QAbstractButton* lookUpButton() const;
    QAbstractButton* locationButton() const;
    QAbstractButton* chooseButton(const QString& key) const;
    QToolButton* hostMenu(const QString& key) const { return m_hostMenus.value(key); }
    QAbstractButton* saveButton() const;
    QAbstractButton* cancelButton() const;
    QLabel* statusLabel() const { return m_status; }
    QLabel* errorsLabel() const { return m_errors; }

    void save();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildField(const WidgetSetting& setting, QWidget* parent);
    void refresh();
    void runClose();

    SlotSettingsForm* m_form;
    std::function<void()> m_close;
    PathChooser m_chooser;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QHash<QString, QLineEdit*> m_inputs;
    QHash<QString, OptionChips*> m_chips;
    QHash<QString, OutlineButton*> m_buttons; // "remove:<key>", "choose:<key>", "lookup", "locate", "save", "cancel"
    QHash<QString, QToolButton*> m_hostMenus;
    QLabel* m_status = nullptr;
    QLabel* m_errors = nullptr;
    QSize m_available;
};
