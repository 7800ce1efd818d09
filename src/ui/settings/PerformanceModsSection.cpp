/*
 * Stacks a header and one row for each mod in the list, and passes a new theme on to all of them.
 * It stores no theme itself, so the owner must call setTheme() on each change.
 */
#include "ui/settings/PerformanceModsSection.h"

#include "ui/settings/PerformanceModRow.h"
#include "ui/settings/SettingsForm.h"

#include <QVBoxLayout>

PerformanceModsSection::PerformanceModsSection(const CyberTheme& theme, Defaults& defaults, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = SettingsForm::header(title, this);
    column->addWidget(m_header);
    for (const PerformanceMods::Mod& mod : PerformanceMods::all()) {
        m_rows << new PerformanceModRow(theme, mod, defaults, this);
        column->addWidget(m_rows.last());
    }
    // The rows were already coloured when made; the header gets its colour here.
    setTheme(theme);
}

void PerformanceModsSection::setTheme(const CyberTheme& theme)
{
    SettingsForm::tint(m_header, theme.primaryColor());
    for (PerformanceModRow* row : m_rows)
        row->setTheme(theme);
}
