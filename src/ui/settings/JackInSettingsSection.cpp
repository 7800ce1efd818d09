/*
 * Binds the intro switch and the handle field to the stored settings in both directions. The
 * switch is made with its own key and default, while the field writes its text on each edit.
 * Either key changing, here or elsewhere, leads to refresh(), which derives the field, its enabled
 * state, the note and the status line from the stored values.
 */
#include "ui/settings/JackInSettingsSection.h"

#include "core/app/SettingsText.h"
#include "core/term/JackInIntro.h"
#include "core/term/LoginName.h"
#include "platform/Defaults.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

JackInSettingsSection::JackInSettingsSection(const CyberTheme& theme, Defaults& defaults, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_defaults(defaults)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = SettingsForm::header(title, this);
    column->addWidget(m_header);
    m_on = new SettingsForm::BoundToggle(QStringLiteral("Jack-In Intro"), defaults, JackInIntro::enabledKey,
                                         JackInIntro::defaultEnabled, this);
    column->addWidget(m_on);

    auto* row = new QHBoxLayout();
    m_handleLabel = new QLabel(QStringLiteral("Custom handle"), this);
    m_handle = new QLineEdit(this);
    m_handle->setPlaceholderText(placeholder);
    m_handle->setText(defaults.string(JackInIntro::handleKey)); // as typed; the intro cleans it when it greets
    m_handleLabel->setBuddy(m_handle);
    row->addWidget(m_handleLabel);
    row->addWidget(m_handle, 1);
    column->addLayout(row);

    m_explanation = SettingsForm::note(QString(), this);
    column->addWidget(m_explanation);
    m_status = SettingsForm::statusLine(this);
    column->addWidget(m_status);

    // textEdited fires for typing but not for setText(), so refresh() can fill the field without
    // writing back. After neo is typed, field and store both hold neo, and a refresh finds nothing
    // to replace.
    connect(m_handle, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_defaults.set(JackInIntro::handleKey, text); });
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == JackInIntro::enabledKey || key == JackInIntro::handleKey)
            refresh();
    });
    refresh();
}

void JackInSettingsSection::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    refresh();
}

void JackInSettingsSection::refresh()
{
    const bool on = m_on->stored();
    const QString handle = m_defaults.string(JackInIntro::handleKey);
    if (m_handle->text() != handle)
        m_handle->setText(handle); // only when changed elsewhere, so typing keeps its cursor
    // Switching the intro off only locks the field. The handle stays stored and visible, ready for
    // when the intro is switched on again.
    m_handle->setEnabled(on);
    m_handleLabel->setEnabled(on);
    m_explanation->setText(SettingsText::jackInExplanation(handle, LoginName::current()));
    SettingsForm::tint(m_header, m_theme.primaryColor());
    SettingsForm::tint(m_explanation, m_theme.mutedColor());
    SettingsForm::setStatus(m_status, on ? SettingsText::jackInOn : SettingsText::jackInOff,
                            on ? m_theme.okColor() : m_theme.mutedColor());
}
