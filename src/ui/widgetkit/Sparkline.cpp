/*
 * Draws values as a line over a tinted area. The static paint() needs only its arguments, and
 * paintEvent() calls it with the stored values and colour over the whole widget.
 */
#include "ui/widgetkit/Sparkline.h"

#include <QPainterPath>
#include <cmath>

Sparkline::Sparkline(const QList<double>& values, const QColor& color, QWidget* parent)
    : QWidget(parent), m_values(values), m_color(color)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void Sparkline::setValues(const QList<double>& values)
{
    m_values = values;
    update();
}

void Sparkline::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Sparkline::paint(QPainter& painter, const QRectF& area, const QList<double>& values, const QColor& color)
{
    const qsizetype n = values.size();
    // One value would make the division by n - 1 below a division by zero.
    if (n < 2)
        return;
    QPainterPath line;
    for (qsizetype i = 0; i < n; ++i) {
        double v = values[i];
        v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
        // Three values over a width of 100 land at 0, 50 and 100; y grows downwards, hence 1 - v.
        const QPointF point(area.left() + area.width() * double(i) / double(n - 1),
                            area.top() + area.height() * (1 - v));
        if (i == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    // Only this copy is closed along the bottom, so the stroke follows the values and draws no
    // frame.
    QPainterPath fill = line;
    fill.lineTo(area.right(), area.bottom());
    fill.lineTo(area.left(), area.bottom());
    fill.closeSubpath();
    fill.setFillRule(Qt::WindingFill);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = color;
    // Scales the colour's own alpha, so one of 0.5 fills at 0.075.
    tint.setAlphaF(float(color.alphaF() * 0.15));
    painter.fillPath(fill, tint);
    painter.strokePath(line, QPen(color, 1.5));
    painter.restore();
}

void Sparkline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(p, QRectF(rect()), m_values, m_color);
}
