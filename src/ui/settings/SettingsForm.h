#pragma once
// The pieces every section of the settings window is made of, so they all look alike: the section's
// header, explanatory notes, "●" status lines and on/off switches bound to one stored setting.
#include "core/theme/CyberTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QString>

class Defaults;

namespace SettingsForm {

// The window's form font; a control that names another size sets its own.
inline constexpr qreal formPoints = 12;

// Sets the text colour through the style sheet, which beats the palette of the dark window.
void tint(QWidget* widget, const QColor& color);

// The section title: 11 semibold, in the theme's primary colour (tint it on theme changes).
QLabel* header(const QString& title, QWidget* parent);
// Explanatory text and status lines: 10, wrapping; notes are in the theme's muted colour.
QLabel* note(const QString& text, QWidget* parent);
QLabel* statusLine(QWidget* parent);
void setStatus(QLabel* line, const QString& text, const QColor& color);

// A stored switch: the value when the key holds a truth value, else `fallback`.
bool storedBool(const Defaults& defaults, const QString& key, bool fallback);

// A switch that stores `key` on every click and shows the stored value (see sync()).
class BoundToggle : public QCheckBox {
    Q_OBJECT
public:
    BoundToggle(const QString& title, Defaults& defaults, const QString& key, bool fallback, QWidget* parent);
    // Shows the stored value without storing it again.
    void sync();
    bool stored() const;

signals:
    // The switch shows a newly stored value (from a click or from elsewhere).
    void synced(bool on);

private:
    Defaults& m_defaults;
    QString m_key;
    bool m_fallback;
};

} // namespace SettingsForm
