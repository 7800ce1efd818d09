/*
 * Draws two rate series as lines against one vertical scale. paint() takes the peak from scale(),
 * lets points() turn each series into coordinates and strokes the result.
 */
#include "ui/network/NetSparkline.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace NetSparkline {

double scale(const QList<double>& in, const QList<double>& out)
{
    // Starting at 1 keeps points() from dividing by zero when both series are empty or all zero.
    double top = 1;
    for (const QList<double>* series : {&in, &out})
        for (double v : *series)
            top = std::max(top, v);
    return top;
}

QList<QPointF> points(const QList<double>& values, double scale, const QRectF& area)
{
    const qsizetype n = values.size();
    if (n < 2)
        return {};
    const double w = area.width();
    const double h = area.height();
    // Sixty samples have 59 gaps between them; with 30 values the first sits 29 steps left of the
    // right edge.
    const double step = w / 59.0;
    QList<QPointF> result;
    result.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double x = w - step * double(n - 1) + step * double(i);
        // Zero lands on h - 1 and a value equal to the scale on 1, which leaves a pixel of margin
        // for the pen.
        const double y = (h - 1) - (h - 2) * (values[i] / scale);
        result << QPointF(area.left() + x, area.top() + y);
    }
    return result;
}

void paint(QPainter& p, const QRectF& area, const QList<double>& in, const QList<double>& out, const QColor& inColor,
           const QColor& outColor)
{
    const double s = scale(in, out);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const auto stroke = [&](const QList<double>& values, QColor color, double width) {
        const QList<QPointF> pts = points(values, s, area);
        if (pts.isEmpty())
            return;
        QPainterPath path(pts.front());
        for (qsizetype i = 1; i < pts.size(); ++i)
            path.lineTo(pts[i]);
        p.setPen(QPen(color, width));
        p.drawPath(path);
    };
    QColor faded = outColor;
    faded.setAlphaF(float(outColor.alphaF() * 0.8));
    stroke(out, faded, 1.0);
    stroke(in, inColor, 1.5);
    p.restore();
}

} // namespace NetSparkline
