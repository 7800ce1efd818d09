#pragma once
// Paints small antialiased shapes tile by tile. Qt's raster engine hands a fill of more than about a
// hundred spans to its thread pool and waits for it; for the few hundred pixels of a widget's animation
// frame the hand-over costs more than the fill and wakes several threads at every frame. Clipped to a
// tile, a fill stays under that size and runs on the calling thread; the pixels are the same, since
// clipping changes no pixel's coverage.
#include <QPainter>
#include <QRectF>
#include <functional>

namespace TiledPaint {

// Calls `draw` once per tile of `area` (in the painter's coordinates), clipped to that tile.
void paint(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw);

} // namespace TiledPaint
