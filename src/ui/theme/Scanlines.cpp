/*
 * Dims whatever lies beneath with evenly spaced translucent black lines. setOpacity stores the
 * strength and settles visibility; paintEvent passes the stored value to the static paint, which
 * needs just a painter and a frame and so also works without a widget.
 */
#include "ui/theme/Scanlines.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

Scanlines::Scanlines(double opacity, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setOpacity(opacity);
}

void Scanlines::setOpacity(double opacity)
{
    m_opacity = std::isnan(opacity) ? 0.0 : opacity;
    // Shown again only if the strength hid it: showing is otherwise the owner's business.
    if (!isVisibleAt(m_opacity)) {
        // Stays set through repeated weak values: a second call finds the widget already hidden
        // and would otherwise forget that the strength hid it.
        m_hiddenByStrength = m_hiddenByStrength || !isHidden();
        hide();
    } else if (m_hiddenByStrength) {
        m_hiddenByStrength = false;
        show();
    }
    update();
}

bool Scanlines::isVisibleAt(double opacity)
{
    return opacity > threshold; // false for NaN
}

QColor Scanlines::lineColor(double opacity)
{
    // Opacity 0.5 gives alpha 0.3; opacity 2 gives 1.2, cut to 1.
    return QColor::fromRgbF(0, 0, 0, float(std::clamp(opacity * strength, 0.0, 1.0)));
}

void Scanlines::paint(QPainter& painter, const QRectF& frame, double opacity)
{
    if (!isVisibleAt(opacity) || frame.height() <= 0 || frame.width() <= 0)
        return;
    const QColor colour = lineColor(opacity);
    for (qreal y = 0; y < frame.height(); y += pitch)
        painter.fillRect(QRectF(frame.left(), frame.top() + y, frame.width(), 1), colour);
}

void Scanlines::paintEvent(QPaintEvent*)
{
    if (!isVisibleAt(m_opacity))
        return;
    QPainter painter(this);
    paint(painter, rect(), m_opacity);
}
