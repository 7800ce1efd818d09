#pragma once
// The settings window's PROMPT section: hazard mode for root and production hosts. The switch applies
// at once; the host patterns only when the user presses Return, so a half-typed pattern never reaches
// the prompts. Both values are read once, when the section is made.
#include "core/theme/CyberTheme.h"

#include <QWidget>
#include <functional>

class Defaults;
class QCheckBox;
class QLabel;
class QLineEdit;

class HazardSettingsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("PROMPT");

    // This machine's names as the patterns are matched against them.
    struct Names {
        QString computer;
        QString host;
    };
    static Names machineNames();

    // `changed` runs after each stored change (the shell setup's hazard update in the program).
    HazardSettingsSection(const CyberTheme& theme, Defaults& defaults, std::function<void()> changed,
                          const Names& names = machineNames(), QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);

    QCheckBox* toggle() const { return m_on; }
    QLineEdit* patternsField() const { return m_patterns; }
    QLabel* explanation() const { return m_explanation; }

private:
    void refresh();

    CyberTheme m_theme;
    Defaults& m_defaults;
    std::function<void()> m_changed;
    Names m_names;
    QLabel* m_header = nullptr;
    QCheckBox* m_on = nullptr;
    QLineEdit* m_patterns = nullptr;
    QLabel* m_explanation = nullptr;
};
