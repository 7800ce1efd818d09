/*
 * Draws a rounded track and, over it, the filled part. The static paint() does all the drawing
 * from its arguments, so it also works on a painter without a LinearProgress; the setters store
 * what they get and ask for a repaint, and the value is limited only when drawn.
 */
#include "ui/widgetkit/LinearProgress.h"

#include <algorithm>
#include <cmath>

LinearProgress::LinearProgress(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearProgress::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void LinearProgress::setColors(const QColor& tint, const QColor& track)
{
    m_tint = tint;
    m_track = track;
    update();
}

void LinearProgress::paint(QPainter& painter, const QRectF& area, double value, const QColor& tint, const QColor& track)
{
    if (area.width() <= 0)
        return;
    // NaN needs its own test, since std::clamp would hand it back unchanged.
    const double fraction = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    const double height = std::min(thickness, area.height());
    const QRectF bar(area.left(), area.center().y() - height / 2, area.width(), height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(bar, height / 2, height / 2);
    if (fraction > 0) {
        painter.setBrush(tint);
        // Never narrower than the bar is high, so the round ends keep their shape: 0.01 of a 60
        // wide, 4 high bar is 0.6, drawn as a dot of 4.
        painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(std::max(bar.width() * fraction, height), height)),
                                height / 2, height / 2);
    }
    painter.restore();
}

void LinearProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_value, m_tint, m_track);
}
