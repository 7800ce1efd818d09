/*
 * Paints the same shapes twice, once through TiledPaint::paint and once straight onto the image,
 * and compares the two pictures pixel by pixel. Both go through picture(), which differs only in
 * that one call, so a difference comes from the tiling. The sizes cover a wide slot, a large
 * panel, a device pixel ratio of 2 and an area smaller than a tile.
 */
#include "ui/kit/TiledPaint.h"

#include <QConicalGradient>
#include <QGuiApplication>
#include <QImage>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QSize size;
    qreal ratio;
};

// A radar's wedge and sweep line and a rounded outline: antialiased shapes with shallow and steep edges.
void shapes(QPainter& p, const QSizeF& size)
{
    const QPointF c(size.width() / 2, size.height() / 2);
    // For the 340x70 slot this gives 35 - 6 = 29, so the wedge keeps 6 units clear of the top and
    // bottom.
    const qreal r = std::min(size.width(), size.height()) / 2 - 6;
    QPainterPath wedge(c);
    // A negative sweep runs clockwise in Qt: from 31.7 degrees to 31.7 - 51.6 = -19.9 degrees.
    wedge.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 31.7, -51.6);
    wedge.closeSubpath();
    QConicalGradient gradient(c, 20);
    gradient.setColorAt(0, QColor(0, 255, 240, 0));
    gradient.setColorAt(0.14, QColor(0, 255, 240, 115));
    gradient.setColorAt(0.1432, QColor(0, 255, 240, 0));
    p.setPen(Qt::NoPen);
    p.fillPath(wedge, gradient);
    p.setPen(QPen(QColor(255, 0, 170, 150), 2));
    p.drawLine(c, c + QPointF(r * 0.93, r * 0.37));
    p.setPen(QPen(QColor(255, 255, 255, 60), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3.3, 2.7, size.width() * 0.6, 17.4), 5, 5);
}

QImage picture(const Case& c, bool tiled)
{
    // The image is sized in device pixels, 400x240 for 200x120 at ratio 2. Setting the ratio on it
    // lets shapes() keep working in logical units.
    QImage image((QSizeF(c.size) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(QColor(10, 12, 30));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (tiled)
        TiledPaint::paint(p, QRectF(QPointF(), QSizeF(c.size)), [&](QPainter& tile) { shapes(tile, c.size); });
    else
        shapes(p, c.size);
    return image;
}

} // namespace

TEST(TiledPaint, PaintsWhatOneFillPaints)
{
    char program[] = "ui_kit_tests";
    char* argv[] = {program, nullptr};
    int argc = 1;
    QGuiApplication app(argc, argv);
    const Case cases[] = {
        {"a drawer slot", {340, 70}, 1.0},
        {"a large panel", {400, 300}, 1.0},
        {"a scaled screen", {200, 120}, 2.0},
        {"smaller than a tile", {20, 6}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage tiled = picture(c, true);
        const QImage whole = picture(c, false);
        const QRgb background = QColor(10, 12, 30).rgb();
        int worst = 0;
        int inked = 0;
        for (int y = 0; y < tiled.height(); ++y) {
            for (int x = 0; x < tiled.width(); ++x) {
                const QRgb a = tiled.pixel(x, y);
                const QRgb b = whole.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
                inked += a != background;
            }
        }
        // A gradient restarts its stepping at a tile's edge, which may move a pixel by a shade.
        EXPECT_LE(worst, 3);
        // Two blank pictures would also differ by 0, so the tiled one must have more than 20
        // pixels that are not background.
        EXPECT_GT(inked, 20) << "the shapes were drawn";
    }
}
