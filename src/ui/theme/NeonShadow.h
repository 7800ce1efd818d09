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
// hover inside it, the window's chrome for every hover, tab change or title. The picture (the shadow's
// area only) is made again only when the size of the bounds, the radius, the colour or the device's pixel
// ratio change; bounds that move take the picture along. So the shape must be drawn relative to the
// bounds and depend on nothing else.
class Cache {
public:
    void paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color,
               const std::function<void(QPainter&)>& shape);
    // Forgets the picture (its view went out of sight); the next paint makes it again.
    void release()
    {
        m_image = QImage();
        m_kept = false;
    }
    // How many times the picture was made.
    int made() const { return m_made; }

private:
    QImage m_image; // null when the shadow draws nothing
    QPointF m_at;
    bool m_kept = false;
    qreal m_dpr = 1;
    QRectF m_bounds;
    qreal m_radius = -1;
    QColor m_color;
    int m_made = 0;
};

// Blurs an 8-bit coverage image in place: three box passes each way approximating a Gaussian of the
// given deviation in pixels. Pixels outside the image count as empty.
void blur(QImage& alpha, qreal sigma);

} // namespace NeonShadow
