#pragma once
// The drawer widget of kind "glitchpet": an ASCII cat whose mood follows the processor load and the
// user's idle time, animated every 0.45 s while its slot may run. Double-clicking its name opens a field;
// Return stores the cleaned name in the slot's settings.
#include "core/ambient/GlitchPet.h"
#include "core/system/SystemSampler.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/WidgetKindRow.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class Poller;

class GlitchPetWidget : public CyberWidget {
    Q_OBJECT
public:
    // The host's busy fraction since the last call, and the user's idle seconds (absent when unknown).
    using LoadSource = std::function<double()>;
    using IdleSource = std::function<std::optional<double>()>;

    explicit GlitchPetWidget(const CyberTheme& theme, QWidget* parent = nullptr);
    // The kind this widget is the view of, for the application's list of kinds.
    static WidgetKindRow kindRow();
    GlitchPetWidget(const CyberTheme& theme, LoadSource load, IdleSource idle, QWidget* parent = nullptr);

    const GlitchPet& pet() const { return m_pet; }
    const Poller& poller() const { return *m_poller; }
    bool editing() const { return m_editing; }
    const QString& draft() const { return m_draft; }
    QLabel* nameLabel() const { return m_name; }
    QLineEdit* nameField() const { return m_field; }
    QString resolvedName() const;

    // A new reading of load and idle time; `animate` steps the frame while the mood holds.
    void refresh(bool animate);
    // Opens the name field on the shown name.
    void beginRename();
    // Cleans the typed name, stores it in the slot's settings and closes the field.
    void commitName();

protected:
    void contextChanged() override;
    void themeChanged() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void restyle();
    void showState();

    LoadSource m_load;
    IdleSource m_idle;
    GlitchPet m_pet;
    bool m_editing = false;
    QString m_draft = GlitchPetName::defaultName;
    QString m_shownName;
    Poller* m_poller;
    QLabel* m_title;
    QLabel* m_mood;
    QWidget* m_art;
    QLabel* m_name;
    QLineEdit* m_field;
    QLabel* m_cpu;
    QLabel* m_idleLine;
    QLabel* m_hint;
};
