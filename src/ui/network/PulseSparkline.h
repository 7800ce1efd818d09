#pragma once
// One host's last 60 ping results inside a pulse row: the reply times as a line over a tinted area, the
// newest at the right edge, and a short bar at the bottom for each ping that got no reply, where the
// line breaks off.
#include <QColor>
#include <QList>
#include <QPainter>
#include <optional>

namespace PulseSparkline {

void paint(QPainter& painter, const QRectF& area, const QList<std::optional<double>>& samples, const QColor& line,
           const QColor& miss);

} // namespace PulseSparkline
