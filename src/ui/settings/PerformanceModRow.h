#pragma once
// One switch of the PERFORMANCE MODS section: its title with its short code beside it, and what the
// mode does underneath.
#include "core/shell/PerformanceMods.h"
#include "core/theme/CyberTheme.h"
#include "ui/settings/SettingsForm.h"

#include <QWidget>

class Defaults;

class PerformanceModRow : public QWidget {
    Q_OBJECT
public:
    PerformanceModRow(const CyberTheme& theme, const PerformanceMods::Mod& mod, Defaults& defaults,
                      QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    const PerformanceMods::Mod& mod() const { return m_mod; }
    QCheckBox* toggle() const { return m_on; }

private:
    PerformanceMods::Mod m_mod;
    SettingsForm::BoundToggle* m_on = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_detail = nullptr;
};
