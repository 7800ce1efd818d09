#pragma once
// The network card's history graph: received and sent byte rates on one shared scale, laid out for 60
// samples with the newest at the right edge. (The drawer's Sparkline draws one series its own way.)
#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

namespace NetSparkline {

// The points of one series in `area`: none for fewer than 2 values.
QList<QPointF> points(const QList<double>& values, double scale, const QRectF& area);
// The shared scale: the largest value of both series, at least 1.
double scale(const QList<double>& in, const QList<double>& out);
// The sent series first, thin and a little faded, then the received series over it.
void paint(QPainter& p, const QRectF& area, const QList<double>& in, const QList<double>& out, const QColor& inColor,
           const QColor& outColor);

} // namespace NetSparkline
