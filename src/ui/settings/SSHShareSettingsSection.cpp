/*
 * Stacks a header, a switch, a note and a status line, and ties them to one stored setting. The
 * switch does the storing; its `synced` signal runs refresh(), which reads the switch back and
 * colours everything from the held theme. A change of the setting and a new theme thus end in the
 * same repaint.
 */
#include "ui/settings/SSHShareSettingsSection.h"

#include "core/app/SettingsText.h"
#include "platform/Defaults.h"

#include <QVBoxLayout>

SSHShareSettingsSection::SSHShareSettingsSection(const CyberTheme& theme, Defaults& defaults, QWidget* parent)
    : QWidget(parent), m_theme(theme)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = SettingsForm::header(title, this);
    column->addWidget(m_header);
    m_on = new SettingsForm::BoundToggle(QStringLiteral("Share my SSH login with widgets"), defaults, shareLoginKey,
                                         true, this);
    column->addWidget(m_on);
    m_note = SettingsForm::note(SettingsText::sshNote, this);
    column->addWidget(m_note);
    m_status = SettingsForm::statusLine(this);
    column->addWidget(m_status);
    connect(m_on, &SettingsForm::BoundToggle::synced, this, &SSHShareSettingsSection::refresh);
    // The switch already synced inside its own constructor, before the connection above existed,
    // so the first status line has to be filled in here.
    refresh();
}

void SSHShareSettingsSection::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    refresh();
}

void SSHShareSettingsSection::refresh()
{
    const bool on = m_on->isChecked();
    SettingsForm::tint(m_header, m_theme.primaryColor());
    SettingsForm::tint(m_note, m_theme.mutedColor());
    SettingsForm::setStatus(m_status, on ? SettingsText::sshOn : SettingsText::sshOff,
                            on ? m_theme.okColor() : m_theme.alertColor());
}
