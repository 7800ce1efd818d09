#pragma once
// The settings window's SSH section: whether ssh started in a local shell lends its login to the SSH
// widgets. Shells started afterwards and the widgets read the setting; the section only stores it.
#include "core/theme/CyberTheme.h"
#include "ui/settings/SettingsForm.h"

#include <QWidget>

class Defaults;

class SSHShareSettingsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("SSH");
    static inline const QString shareLoginKey = QStringLiteral("sshShareLogin"); // bool, on when absent

    SSHShareSettingsSection(const CyberTheme& theme, Defaults& defaults, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    QCheckBox* toggle() const { return m_on; }
    QLabel* statusLine() const { return m_status; }

private:
    void refresh();

    CyberTheme m_theme;
    QLabel* m_header = nullptr;
    SettingsForm::BoundToggle* m_on = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_status = nullptr;
};
