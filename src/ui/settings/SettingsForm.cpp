/*
 * Makes the labels of a settings section and the switch that mirrors one stored value. A click on
 * the switch only writes to the defaults; their change signal then leads to sync(), which reads
 * the value back, sets the box and emits `synced` for the section to redraw.
 */
#include "ui/settings/SettingsForm.h"

#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"

#include <QSignalBlocker>

namespace SettingsForm {

void tint(QWidget* widget, const QColor& color)
{
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(ChromeStyle::css(color)));
}

QLabel* header(const QString& title, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ChromeStyle::mono(11, QFont::DemiBold));
    return label;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ChromeStyle::mono(10));
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

QLabel* statusLine(QWidget* parent)
{
    return note(QString(), parent);
}

void setStatus(QLabel* line, const QString& text, const QColor& color)
{
    line->setText(text);
    tint(line, color);
}

bool storedBool(const Defaults& defaults, const QString& key, bool fallback)
{
    const QVariant value = defaults.object(key);
    // The type has to be a real bool: a stored string "true" or number 1 gives `fallback`, as does
    // a missing key.
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

BoundToggle::BoundToggle(const QString& title, Defaults& defaults, const QString& key, bool fallback, QWidget* parent)
    : QCheckBox(title, parent), m_defaults(defaults), m_key(key), m_fallback(fallback)
{
    sync();
    // `clicked` and not `toggled`: showing the stored value must never write it back.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { m_defaults.set(m_key, on); });
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& changed) {
        if (changed == m_key)
            sync();
    });
}

void BoundToggle::sync()
{
    const bool on = stored();
    {
        // Keeps setChecked() from emitting `toggled` for a mere redisplay. The block ends before
        // `synced` is emitted, as the blocker would swallow that signal too.
        const QSignalBlocker quiet(this);
        setChecked(on);
    }
    emit synced(on);
}

bool BoundToggle::stored() const
{
    return storedBool(m_defaults, m_key, m_fallback);
}

} // namespace SettingsForm
