#include "ui/kit/TiledPaint.h"

#include <QPaintDevice>
#include <algorithm>

namespace {

// A shape's edges make at most a few spans a row, so this many rows, and columns for shallow edges,
// keep a fill well under the engine's threshold.
constexpr int kTileWidth = 32;
constexpr int kTileHeight = 8;

} // namespace

void TiledPaint::paint(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& draw)
{
    // Tiles count device pixels.
    const qreal ratio = painter.device() ? std::max<qreal>(1, painter.device()->devicePixelRatioF()) : 1;
    const int width = std::max(1, int(kTileWidth / ratio));
    const int height = std::max(1, int(kTileHeight / ratio));
    const QRect pixels = area.toAlignedRect();
    for (int y = pixels.top(); y <= pixels.bottom(); y += height) {
        for (int x = pixels.left(); x <= pixels.right(); x += width) {
            painter.save();
            painter.setClipRect(QRect(x, y, width, height), Qt::IntersectClip);
            draw(painter);
            painter.restore();
        }
    }
}
