/*
 * Shows the updater's state and passes the user's choices to it. The updater centre holds the
 * truth: the switch and the button call into it, its three change signals lead to refresh(), and
 * refresh() redraws every control from what the centre reports. Without a controller the same
 * controls stay in place but are greyed, with texts that say why.
 */
#include "ui/settings/UpdateSettingsSection.h"

#include "ui/help/UpdateAlert.h"
#include "ui/kit/ChromeStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

UpdateSettingsSection::Line UpdateSettingsSection::line(const std::optional<UpdaterCenter::Status>& status,
                                                        bool autoChecks, const CyberTheme& theme)
{
    // A status outranks the switch: after a failed check its text shows in the alert colour even
    // while automatic checks are on. The ON and OFF lines appear only while there is no status.
    if (status)
        return {status->text, status->ok ? theme.okColor() : theme.alertColor()};
    if (autoChecks)
        return {QStringLiteral("● ON — checks about once a day"), theme.okColor()};
    return {QStringLiteral("● OFF — checks only when you ask"), theme.alertColor()};
}

UpdateSettingsSection::Line UpdateSettingsSection::line() const
{
    return line(m_updater.status(), m_updater.autoChecks(), m_theme);
}

UpdateSettingsSection::UpdateSettingsSection(const CyberTheme& theme, UpdaterCenter& updater, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_updater(updater)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel(header, this);
    m_header->setFont(ChromeStyle::mono(11, QFont::DemiBold));
    column->addWidget(m_header);

    m_switch = new QCheckBox(switchTitle, this);
    column->addWidget(m_switch);

    m_status = new QLabel(this);
    m_status->setFont(ChromeStyle::mono(10));
    m_status->setWordWrap(true);
    column->addWidget(m_status);

    auto* row = new QHBoxLayout();
    m_button = new QPushButton(buttonTitle, this);
    m_button->setFont(ChromeStyle::mono(11, QFont::DemiBold));
    m_button->setFixedHeight(28);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);

    // Kept as a member because refresh() swaps the label between this text and the one for a build
    // without an updater.
    m_noteText = QStringLiteral("Off until you say yes: QuorTerm asks once whether to check automatically. "
                                "Updates are signed by Zelvane and you choose when to install them. ") +
                 UpdaterCenter::updateNote();
    m_note = new QLabel(m_noteText, this);
    m_note->setFont(ChromeStyle::mono(10));
    m_note->setWordWrap(true);
    column->addWidget(m_note);

    // `toggled` also fires for changes made by code, so refresh() has to block it when it sets the
    // box; otherwise the two would call each other.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) {
        m_updater.setAutoChecks(on);
        refresh(); // without a controller the switch springs back
    });
    // window() is asked at the click, when the section sits in its final window, and the pointer
    // to the member hands over the theme of that moment.
    connect(m_button, &QPushButton::clicked, this, [this] { UpdateAlert::checkNow(m_updater, window(), &m_theme); });
    connect(&m_updater, &UpdaterCenter::canCheckChanged, this, &UpdateSettingsSection::refresh);
    connect(&m_updater, &UpdaterCenter::autoChecksChanged, this, &UpdateSettingsSection::refresh);
    connect(&m_updater, &UpdaterCenter::statusChanged, this, &UpdateSettingsSection::refresh);
    refresh();
}

void UpdateSettingsSection::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    refresh();
}

void UpdateSettingsSection::refresh()
{
    m_header->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(m_theme.primaryColor())));
    const bool present = m_updater.controller() != nullptr;
    m_switch->setStyleSheet(
        QStringLiteral("color: %1;").arg(ChromeStyle::css(present ? m_theme.fgColor() : m_theme.mutedColor())));
    {
        // Showing the centre's value must not pass for a user's choice and reach setAutoChecks().
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(m_updater.autoChecks());
    }
    m_switch->setEnabled(present);
    const Line current = present ? line() : Line{noUpdaterText, m_theme.mutedColor()};
    m_status->setText(current.text);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(current.color)));
    m_note->setText(present ? m_noteText : noUpdaterNote);
    // Asked separately from `present`: a controller may exist and still be unable to check just
    // now, which greys the button but leaves the switch usable.
    const bool can = m_updater.canCheck();
    m_button->setEnabled(can);
    const QColor ink = can ? m_theme.primaryColor() : m_theme.mutedColor();
    // Both %1 marks are filled by the single arg() call, so text and border share one colour.
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %1; "
                                           "border-radius: 4px; padding: 0 12px; }")
                                .arg(ChromeStyle::css(ink)));
    m_note->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(m_theme.mutedColor())));
}
