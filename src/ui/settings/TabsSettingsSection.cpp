/*
 * Builds the tab bar switch with its header and note; the switch reads and writes the setting by
 * itself, so the section only has colours to keep up, all of them set in setTheme().
 */
#include "ui/settings/TabsSettingsSection.h"

#include "core/app/SettingsText.h"
#include "core/term/TabStripVisibility.h"

#include <QVBoxLayout>

TabsSettingsSection::TabsSettingsSection(const CyberTheme& theme, Defaults& defaults, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    m_header = SettingsForm::header(title, this);
    column->addWidget(m_header);
    m_always = new SettingsForm::BoundToggle(QStringLiteral("Always show tab bar"), defaults,
                                             TabStripVisibility::alwaysKey, false, this);
    column->addWidget(m_always);
    m_note = SettingsForm::note(SettingsText::tabsNote, this);
    column->addWidget(m_note);
    // Comes last because it tints the header and the note, which must exist by then.
    setTheme(theme);
}

void TabsSettingsSection::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    SettingsForm::tint(m_header, m_theme.primaryColor());
    SettingsForm::tint(m_note, m_theme.mutedColor());
}
