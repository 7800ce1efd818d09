#pragma once
// The settings window's TABS section: whether every window shows its tab bar, even with one tab.
// The tab strips follow the setting as soon as it changes.
#include "core/theme/CyberTheme.h"
#include "ui/settings/SettingsForm.h"

#include <QWidget>

class Defaults;

class TabsSettingsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("TABS");

    TabsSettingsSection(const CyberTheme& theme, Defaults& defaults, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    QCheckBox* toggle() const { return m_always; }

private:
    CyberTheme m_theme;
    QLabel* m_header = nullptr;
    SettingsForm::BoundToggle* m_always = nullptr;
    QLabel* m_note = nullptr;
};
