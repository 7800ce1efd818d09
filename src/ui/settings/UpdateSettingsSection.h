#pragma once
// The settings window's UPDATES section: the automatic-checks switch, the status of the last check,
// the check button and a note on what a check sends.
#include "core/app/UpdaterCenter.h"
#include "core/theme/CyberTheme.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

class UpdateSettingsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString header = QStringLiteral("UPDATES");
    static inline const QString switchTitle = QStringLiteral("Automatically check for updates");
    static inline const QString buttonTitle = QStringLiteral("CHECK FOR UPDATES…");
    // A build made without an update key has no updater at all; the section says so instead of
    // promising checks.
    static inline const QString noUpdaterText = QStringLiteral("● This build has no updater");
    static inline const QString noUpdaterNote =
        QStringLiteral("This build was made without an update key, so QuorTerm never looks for updates. Newer "
                       "versions come from wherever you got this one.");

    struct Line {
        QString text;
        QColor color;
        bool operator==(const Line&) const = default;
    };
    // The status line: the last check's outcome, else whether automatic checks are on.
    static Line line(const std::optional<UpdaterCenter::Status>& status, bool autoChecks, const CyberTheme& theme);
    Line line() const;

    UpdateSettingsSection(const CyberTheme& theme, UpdaterCenter& updater, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    QCheckBox* autoSwitch() const { return m_switch; }
    QLabel* statusLine() const { return m_status; }
    QPushButton* checkButton() const { return m_button; }
    QLabel* note() const { return m_note; }

private:
    void refresh();

    CyberTheme m_theme;
    UpdaterCenter& m_updater;
    QLabel* m_header = nullptr;
    QCheckBox* m_switch = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_button = nullptr;
    QString m_noteText;
    QLabel* m_note = nullptr;
};
