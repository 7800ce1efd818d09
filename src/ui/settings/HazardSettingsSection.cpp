/*
 * Edits two stored values, the hazard switch and the host patterns, and runs one callback after
 * each write. The switch writes on every toggle, the field only on Return. Typing alone just
 * reruns refresh(), which words the note from the text in the field, so the user can read about
 * the patterns before storing them. The section does not listen for changes made to the stored
 * values elsewhere.
 */
#include "ui/settings/HazardSettingsSection.h"

#include "core/app/SettingsText.h"
#include "core/shell/DisplayHostName.h"
#include "core/shell/HazardPolicy.h"
#include "core/shell/LocalCwd.h"
#include "platform/Defaults.h"
#include "ui/settings/SettingsForm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

HazardSettingsSection::Names HazardSettingsSection::machineNames()
{
    return {DisplayHostName::cached(), LocalCwd::hostName()};
}

HazardSettingsSection::HazardSettingsSection(const CyberTheme& theme, Defaults& defaults, std::function<void()> changed,
                                             const Names& names, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_defaults(defaults), m_changed(std::move(changed)), m_names(names)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = SettingsForm::header(title, this);
    column->addWidget(m_header);

    m_on = new QCheckBox(QStringLiteral("Hazard Mode for root / production hosts"), this);
    m_on->setChecked(SettingsForm::storedBool(defaults, HazardPolicy::autoKey, false));
    column->addWidget(m_on);

    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("Host patterns"), this);
    m_patterns = new QLineEdit(this);
    m_patterns->setPlaceholderText(HazardPolicy::defaultPatterns);
    m_patterns->setText(HazardPolicy::storedPatterns(defaults));
    label->setBuddy(m_patterns);
    row->addWidget(label);
    row->addWidget(m_patterns, 1);
    column->addLayout(row);

    m_explanation = SettingsForm::note(QString(), this);
    column->addWidget(m_explanation);

    // Connected after the first values are set: showing the section writes nothing.
    connect(m_on, &QCheckBox::toggled, this, [this](bool on) {
        // Stored before the callback runs, so a callback that reads the settings finds the new
        // value.
        m_defaults.set(HazardPolicy::autoKey, on);
        if (m_changed)
            m_changed();
    });
    connect(m_patterns, &QLineEdit::returnPressed, this, [this] {
        m_defaults.set(HazardPolicy::patternsKey, m_patterns->text()); // as typed; readers clean it
        if (m_changed)
            m_changed();
    });
    // textChanged also fires when code sets the text, so the note follows the field in that case
    // too.
    connect(m_patterns, &QLineEdit::textChanged, this, &HazardSettingsSection::refresh);
    refresh();
}

void HazardSettingsSection::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    refresh();
}

void HazardSettingsSection::refresh()
{
    // Takes the field's text, not the stored patterns: with prod stored and staging typed but not
    // yet entered, the note is already about staging.
    m_explanation->setText(SettingsText::hazardExplanation(m_patterns->text(), m_names.computer, m_names.host));
    SettingsForm::tint(m_header, m_theme.primaryColor());
    SettingsForm::tint(m_explanation, m_theme.mutedColor());
}
