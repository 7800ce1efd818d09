// The neon shadow: what it draws, and that a kept one is blurred again only when its look changes.
#include "ui/theme/NeonShadow.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints neon shadows into small transparent images and compares them pixel by pixel, once through
// a cache and once directly. The shape callback counts its own runs, which tells whether the cache
// drew and blurred anew or reused its picture. One test varies colour, radius and size, which must
// cause a new picture; the other moves the bounds, which must not. Each painter is destroyed
// before its image is compared.
QImage canvas()
{
    QImage image(80, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(NeonShadow, AKeptShadowIsMadeAgainOnlyWhenItsLookChanges)
{
    int shapes = 0;
    const auto shape = [&](QPainter& mask) {
        ++shapes;
        // The mask is black while the shadow is asked for in cyan: the callback supplies the shape
        // and the colour argument supplies the colour.
        mask.fillRect(QRectF(30, 20, 20, 20), Qt::black);
    };
    NeonShadow::Cache cache;
    QImage first = canvas();
    QImage again = canvas();
    {
        QPainter p(&first);
        cache.paint(p, QRectF(10, 10, 60, 40), 8, Qt::cyan, shape);
    }
    {
        QPainter p(&again);
        cache.paint(p, QRectF(10, 10, 60, 40), 8, Qt::cyan, shape);
    }
    // Two paints with equal arguments ran the callback once, so the second came from the kept
    // picture.
    EXPECT_EQ(shapes, 1);
    EXPECT_EQ(first, again);
    // The shape starts at x = 30, so the pixel at x = 28 lies two pixels outside it and can be
    // tinted by the blur alone.
    EXPECT_GT(qAlpha(first.pixel(28, 30)), 0) << "the glow spreads past the shape";

    // The same shadow uncached looks the same.
    QImage direct = canvas();
    {
        QPainter p(&direct);
        NeonShadow::paint(p, QRectF(10, 10, 60, 40), 8, Qt::cyan, shape);
    }
    EXPECT_EQ(direct, first);

    struct Change {
        QRectF bounds;
        qreal radius;
        QColor color;
    };
    // Each entry differs from the one before in one respect: first the colour, then the radius
    // from 8 to 4, then the bounds. A cache that ignored one of the three would miss exactly that
    // step.
    for (const Change& change : {Change{{10, 10, 60, 40}, 8, Qt::magenta}, Change{{10, 10, 60, 40}, 4, Qt::magenta},
                                 Change{{0, 0, 80, 60}, 4, Qt::magenta}}) {
        // The direct paint above ran the callback too, so the count is compared with its value
        // just before, not with a fixed number.
        const int before = shapes;
        QImage image = canvas();
        QPainter p(&image);
        cache.paint(p, change.bounds, change.radius, change.color, shape);
        EXPECT_EQ(shapes, before + 1);
    }
}

// A title centred beside text that changes moves its glow: the kept picture moves with it.
TEST(NeonShadow, AKeptShadowFollowsItsBoundsWithoutBeingMadeAgain)
{
    int shapes = 0;
    const auto shapeAt = [&](QPointF origin) {
        // The origin is captured by value because the returned callback outlives the call that
        // made it; the counter is shared by reference.
        return [&shapes, origin](QPainter& mask) {
            ++shapes;
            mask.fillRect(QRectF(origin + QPointF(10, 10), QSizeF(20, 20)), Qt::black);
        };
    };
    NeonShadow::Cache cache;
    QImage first = canvas();
    {
        QPainter p(&first);
        cache.paint(p, QRectF(0, 0, 40, 40), 6, Qt::cyan, shapeAt({0, 0}));
    }
    // Both offsets are whole pixels and keep the 40 by 40 bounds inside the 80 by 60 canvas, so a
    // moved picture can equal a fresh one exactly.
    for (const QPointF moved : {QPointF(25, 12), QPointF(3, 17)}) {
        QImage kept = canvas();
        QImage direct = canvas();
        {
            QPainter p(&kept);
            cache.paint(p, QRectF(moved, QSizeF(40, 40)), 6, Qt::cyan, shapeAt(moved));
        }
        {
            QPainter p(&direct);
            NeonShadow::paint(p, QRectF(moved, QSizeF(40, 40)), 6, Qt::cyan, shapeAt(moved));
        }
        EXPECT_EQ(kept, direct);
    }
    // The cache's own counter is used because the direct paints also raise shapes, which ends at
    // three here.
    EXPECT_EQ(cache.made(), 1);
}
