/*
 * Keeps a checkbox in step with one stored yes or no, where the store and not the checkbox is the
 * truth. A click goes to request(), which gets a decision for the stored and the wanted value: do
 * nothing, store at once, or ask first. Whatever the outcome, refresh() then sets the checkbox,
 * status line and colours from the store. A change of the key made elsewhere reaches refresh()
 * through Defaults::changed.
 */
#include "ui/settings/GrokPrivacySettingsSection.h"

#include "core/app/SettingsText.h"
#include "core/chat/GrokScreenConsent.h"
#include "platform/Defaults.h"
#include "ui/chat/GrokConsentAlert.h"
#include "ui/settings/SettingsForm.h"

#include <QCheckBox>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

// The fallback question is given the address of m_theme, not a copy, so it gets the theme that is
// set at the time of asking.
GrokPrivacySettingsSection::GrokPrivacySettingsSection(const CyberTheme& theme, Defaults& defaults, Ask ask,
                                                       QWidget* parent)
    : QWidget(parent), m_theme(theme), m_defaults(defaults),
      m_ask(ask ? std::move(ask) : Ask([this](QWidget* p) { return GrokConsentAlert::run(p, &m_theme); }))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_header = SettingsForm::header(title, this);
    column->addWidget(m_header);
    m_toggle = new QCheckBox(QStringLiteral("Share my terminal screen with Grok Bot"), this);
    column->addWidget(m_toggle);
    m_note = SettingsForm::note(SettingsText::grokNote, this);
    column->addWidget(m_note);
    m_status = SettingsForm::statusLine(this);
    column->addWidget(m_status);

    // setChecked() does not emit clicked(), so putting the switch back in refresh() is never taken
    // for a new request.
    connect(m_toggle, &QCheckBox::clicked, this, &GrokPrivacySettingsSection::request);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == GrokScreenConsent::screenContextKey)
            refresh();
    });
    refresh();
}

bool GrokPrivacySettingsSection::share() const
{
    return SettingsForm::storedBool(m_defaults, GrokScreenConsent::screenContextKey, false);
}

void GrokPrivacySettingsSection::request(bool on)
{
    const GrokScreenConsent::Decision decision = GrokScreenConsent::decide(share(), on);
    switch (decision.kind) {
    case GrokScreenConsent::Decision::Kind::none:
        break;
    case GrokScreenConsent::Decision::Kind::apply:
        m_defaults.set(GrokScreenConsent::screenContextKey, decision.value);
        break;
    case GrokScreenConsent::Decision::Kind::confirm:
        if (m_askConsent)
            break; // one question at a time
        m_askConsent = true;
        // Asked from the event loop, not from inside the click that requested it.
        QTimer::singleShot(0, this, [this] {
            // The section may be deleted while the question is up. The pointer then turns null,
            // and the return below keeps the lambda from touching any member.
            const QPointer<GrokPrivacySettingsSection> alive(this);
            const bool agreed = m_ask(this);
            if (!alive)
                return;
            // Cleared before the value is stored, so code that reacts to the change no longer sees
            // a question pending.
            m_askConsent = false;
            if (agreed)
                m_defaults.set(GrokScreenConsent::screenContextKey, true);
            refresh();
        });
        break;
    }
    refresh(); // the switch shows what is stored, so it springs back until the user agrees
}

void GrokPrivacySettingsSection::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    refresh();
}

void GrokPrivacySettingsSection::refresh()
{
    const bool on = share();
    {
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(on);
    }
    SettingsForm::tint(m_header, m_theme.primaryColor());
    SettingsForm::tint(m_note, m_theme.mutedColor());
    SettingsForm::setStatus(m_status, on ? SettingsText::grokOn : SettingsText::grokOff,
                            on ? m_theme.alertColor() : m_theme.okColor());
}
