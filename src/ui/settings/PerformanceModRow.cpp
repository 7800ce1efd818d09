/*
 * Lays out a switch made for one mod's key and default, with the code label beside it and the note
 * below. The row keeps its own copy of the mod but no theme, so its colours change only through
 * setTheme().
 */
#include "ui/settings/PerformanceModRow.h"

#include "ui/kit/ChromeStyle.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PerformanceModRow::PerformanceModRow(const CyberTheme& theme, const PerformanceMods::Mod& mod, Defaults& defaults,
                                     QWidget* parent)
    : QWidget(parent), m_mod(mod)
{
    setObjectName(mod.key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* label = new QHBoxLayout();
    m_on = new SettingsForm::BoundToggle(mod.title, defaults, mod.key, mod.defaultOn, this);
    m_code = new QLabel(mod.code, this);
    m_code->setFont(ChromeStyle::mono(9, QFont::DemiBold));
    label->addWidget(m_on);
    label->addWidget(m_code);
    label->addStretch(1);
    column->addLayout(label);
    m_detail = SettingsForm::note(mod.detail, this);
    column->addWidget(m_detail);
    // Comes last, because it tints two labels that must exist by then.
    setTheme(theme);
}

void PerformanceModRow::setTheme(const CyberTheme& theme)
{
    SettingsForm::tint(m_code, theme.mutedColor());
    SettingsForm::tint(m_detail, theme.mutedColor());
}
