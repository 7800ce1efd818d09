/*
 * Shows the text of a clock state object: second ticks and changes of the clock style go into that
 * state, whose answer tells present() whether to lay out again, repaint and emit textChanged.
 */
#include "ui/chrome/StatusClock.h"

#include "core/drawer/ClockStyle.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "ui/chrome/ChromeTheme.h"
#include "ui/kit/ChromeStyle.h"

#include <QPainter>

StatusClock::StatusClock(ThemeStore& themes, Defaults& defaults, StatusClockTick& tick, QWidget* parent)
    : QWidget(parent), m_defaults(defaults), m_theme(themes.theme()),
      m_state(ClockStyle::is24h(defaults), QDateTime::currentDateTime())
{
    setFont(ChromeStyle::chrome());
    setToolTip(StatusClockText::tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ChromeTheme::keep(themes, this, m_theme);
    connect(&tick, &StatusClockTick::tick, this, [this](const QDateTime& now) { present(m_state.tick(now)); });
    connect(&defaults, &Defaults::changed, this, [this](const QString& key) {
        // The signal names the setting that changed, and other keys are passed over.
        if (key == ClockStyle::key)
            present(m_state.setH24(ClockStyle::is24h(m_defaults), QDateTime::currentDateTime()));
    });
}

void StatusClock::present(bool changed)
{
    if (!changed)
        return;
    updateGeometry();
    update();
    emit textChanged(m_state.text());
}

// The width follows the current text, with 1 to spare, so present() has to call updateGeometry()
// or a longer text could be cut.
QSize StatusClock::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(m_state.text()) + 1, metrics.height()};
}

void StatusClock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(CyberTheme::color(m_theme.fg, 0.8));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_state.text());
}
