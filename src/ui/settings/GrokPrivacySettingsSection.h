#pragma once
// The settings window's GROK BOT section: whether questions to the assistant also send the terminal
// screen. Turning it off is immediate; turning it on only happens once the user confirms the consent
// alert, so the switch stays off while the alert is up and after a Cancel.
#include "core/theme/CyberTheme.h"

#include <QWidget>
#include <functional>

class Defaults;
class QCheckBox;
class QLabel;

class GrokPrivacySettingsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("GROK BOT");

    // Shows the consent question over the section; true when the user agreed.
    using Ask = std::function<bool(QWidget* parent)>;

    // Without `ask`, the program's consent alert.
    GrokPrivacySettingsSection(const CyberTheme& theme, Defaults& defaults, Ask ask = {}, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    QCheckBox* toggle() const { return m_toggle; }
    QLabel* statusLine() const { return m_status; }
    bool share() const;
    // A consent question is pending or up.
    bool askingConsent() const { return m_askConsent; }

private:
    void request(bool on);
    void refresh();

    CyberTheme m_theme;
    Defaults& m_defaults;
    Ask m_ask;
    bool m_askConsent = false;
    QLabel* m_header = nullptr;
    QCheckBox* m_toggle = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_status = nullptr;
};
