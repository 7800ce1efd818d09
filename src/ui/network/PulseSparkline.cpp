/*
 * Draws reply times as a line with a tint below it and leaves a gap at each missing reply. One
 * pass finds the largest reply for the vertical scale; a second builds the line and fill paths and
 * paints the miss bars at once, so line and tint end up over them.
 */
#include "ui/network/PulseSparkline.h"

#include <QPainterPath>

namespace PulseSparkline {

void paint(QPainter& painter, const QRectF& area, const QList<std::optional<double>>& samples, const QColor& line,
           const QColor& miss)
{
    const auto n = samples.size();
    if (n == 0)
        return;
    const double w = area.width();
    const double h = area.height();
    double top = 6.25;
    bool anyReply = false;
    double largest = 0;
    for (const auto& s : samples) {
        if (s) {
            largest = anyReply ? std::max(largest, *s) : *s;
            anyReply = true;
        }
    }
    // Leaves a quarter of headroom and never drops below 5: a largest reply of 100 gives a top of
    // 125, and 2 gives 5.
    if (anyReply)
        top = std::max(5.0, 1.25 * largest);
    const double step = w / 59.0;

    painter.save();
    painter.translate(area.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath trace;
    QPainterPath fill;
    bool open = false;
    double lastX = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = w - step * double(n - 1 - i);
        if (const auto v = samples[i]) {
            const double y = h - h * std::max(0.0, *v) / top;
            if (open) {
                trace.lineTo(x, y);
                fill.lineTo(x, y);
            } else {
                trace.moveTo(x, y);
                // Each stretch of the fill starts on the bottom edge, while the line starts at the
                // reply itself.
                fill.moveTo(x, h);
                fill.lineTo(x, y);
                open = true;
            }
            lastX = x;
        } else {
            painter.fillRect(QRectF(x - 0.75, h - 8, 1.5, 8), miss);
            if (open) {
                // Closes the tint straight below the last reply, so it does not reach into the
                // gap.
                fill.lineTo(lastX, h);
                open = false;
            }
        }
    }
    if (open)
        fill.lineTo(lastX, h);
    QColor tint = line;
    tint.setAlphaF(0.18f);
    painter.fillPath(fill, tint);
    painter.strokePath(trace, QPen(line, 1.5));
    QColor base = line;
    base.setAlphaF(0.3f);
    painter.setPen(QPen(base, 1));
    painter.drawLine(QPointF(0, h - 0.5), QPointF(w, h - 0.5));
    painter.restore();
}

} // namespace PulseSparkline
