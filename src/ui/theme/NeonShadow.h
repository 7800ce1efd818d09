#pragma once
// A soft coloured shadow behind painted content, the neon glow of the theme views: the shape's
// coverage is blurred and filled with one colour, then drawn under the shape.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <functional>

namespace NeonShadow {

// Draws the shadow of whatever `shape` paints inside `bounds` (in the painter's coordinates), blurred
// by `radius` (about twice the Gaussian deviation) and filled with `color`. A transparent colour or a
// radius of 0 draws nothing, and so does an empty bounds.
void paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color,
           const std::function<void(QPainter&)>& shape);

// The shadow kept between paints: the blur is costly, and a panel repaints for every caret blink or
// hover inside it. The picture is made again only when the bounds, radius, colour or the device's
// size or pixel ratio change, so the shape must depend on nothing else.
class Cache {
public:
    void paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color,
               const std::function<void(QPainter&)>& shape);
    // Forgets the picture (its view went out of sight); the next paint makes it again.
    void release() { m_image = QImage(); }

private:
    QImage m_image;
    QRectF m_bounds;
    qreal m_radius = -1;
    QColor m_color;
};

// Blurs an 8-bit coverage image in place: three box passes each way approximating a Gaussian of the
// given deviation in pixels. Pixels outside the image count as empty.
void blur(QImage& alpha, qreal sigma);

} // namespace NeonShadow
