#pragma once
// The settings window's APPEARANCE section: the jack-in intro switch, the handle it greets, a note
// that says what the intro does and whom it will greet, and whether it is on. Both settings are read
// at the next launch.
#include "core/theme/CyberTheme.h"
#include "ui/settings/SettingsForm.h"

#include <QWidget>

class Defaults;
class QLabel;
class QLineEdit;

class JackInSettingsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("APPEARANCE");
    static inline const QString placeholder = QStringLiteral("optional \u2014 e.g. neo");

    JackInSettingsSection(const CyberTheme& theme, Defaults& defaults, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    QCheckBox* toggle() const { return m_on; }
    QLineEdit* handleField() const { return m_handle; }
    QLabel* explanation() const { return m_explanation; }
    QLabel* statusLine() const { return m_status; }

private:
    void refresh();

    CyberTheme m_theme;
    Defaults& m_defaults;
    QLabel* m_header = nullptr;
    SettingsForm::BoundToggle* m_on = nullptr;
    QLabel* m_handleLabel = nullptr;
    QLineEdit* m_handle = nullptr;
    QLabel* m_explanation = nullptr;
    QLabel* m_status = nullptr;
};
