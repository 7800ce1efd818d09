/*
 * Paints a soft coloured shadow of whatever a callback draws. The shape goes into an 8-bit
 * coverage mask larger than its bounds, the mask is blurred, and its values scale the colour into
 * a premultiplied picture drawn at the mask's origin. Sizes are logical until the mask is made at
 * the painter's pixel ratio. The cache keeps the last picture and only shifts it when the bounds
 * move without changing size.
 */
#include "ui/theme/NeonShadow.h"

#include <QImage>
#include <QPaintDevice>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Widths of three box filters whose succession is close to a Gaussian of deviation sigma.
std::array<int, 3> boxWidths(qreal sigma)
{
    constexpr int n = 3;
    // A sigma of 4 gives √65, about 8.06, so the lower width is 7 and the upper 9; the split comes
    // to 1.5, rounds to 2, and the widths are 7, 7 and 9.
    const qreal ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    // Widths must be odd so that each box has a middle sample and the blur does not shift the
    // picture.
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const qreal splitIdeal = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int split = int(std::lround(splitIdeal));
    std::array<int, 3> widths{};
    for (int i = 0; i < n; ++i)
        widths[size_t(i)] = i < split ? lower : upper;
    return widths;
}

// One box pass over `count` samples spaced `stride` apart, from `in` to `out`.
void boxPass(const uchar* in, uchar* out, int count, int stride, int half)
{
    // Keeps a running sum, so the cost does not grow with the box width. `in` and `out` must be
    // different buffers, since samples already passed are read again as they leave the box.
    // Samples beyond the ends count as zero while the divisor stays the full width: with half 1, a
    // lone 255 becomes 85, 85, 85.
    const int width = 2 * half + 1;
    int sum = 0;
    for (int i = -half; i <= half; ++i)
        if (i >= 0 && i < count)
            sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        out[i * stride] = uchar((sum + width / 2) / width);
        const int leaving = i - half;
        const int entering = i + half + 1;
        if (leaving >= 0)
            sum -= in[leaving * stride];
        if (entering < count)
            sum += in[entering * stride];
    }
}

} // namespace

void NeonShadow::blur(QImage& alpha, qreal sigma)
{
    // Written as !(sigma > 0) so that NaN is turned away too.
    if (alpha.isNull() || alpha.format() != QImage::Format_Alpha8 || !(sigma > 0))
        return;
    const int w = alpha.width();
    const int h = alpha.height();
    const int stride = int(alpha.bytesPerLine());
    // Uses the image's line stride, padding included, so the same offsets fit both buffers.
    std::vector<uchar> scratch(size_t(stride) * size_t(h));
    for (int box : boxWidths(sigma)) {
        const int half = (box - 1) / 2;
        // A width of 1 changes nothing; at a sigma of 0.5 all three boxes are 1 and the mask stays
        // as drawn.
        if (half == 0)
            continue;
        uchar* bits = alpha.bits();
        // Rows go from the mask to the scratch buffer and columns come back, so each box ends with
        // its result in the mask.
        for (int y = 0; y < h; ++y)
            boxPass(bits + y * stride, scratch.data() + y * stride, w, 1, half);
        for (int x = 0; x < w; ++x)
            boxPass(scratch.data() + x, bits + x, h, stride, half);
    }
}

namespace {

// The shadow's picture and where it goes; a null picture when there is nothing to draw.
QImage shadow(const QRectF& bounds, qreal radius, const QColor& color, qreal dpr, QPainter::RenderHints hints,
              const std::function<void(QPainter&)>& shape, QPointF& at)
{
    if (color.alpha() == 0 || !(radius > 0) || bounds.isEmpty() || !shape)
        return {};
    const qreal sigma = radius / 2;
    // Three deviations on each side hold nearly all of a Gaussian: a radius of 10 gives a sigma of
    // 5 and a margin of 15.
    const int margin = int(std::ceil(3 * sigma));
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    const QSize pixels(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr)));

    QImage coverage(pixels, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter mask(&coverage);
        mask.setRenderHints(hints);
        // Scaling first keeps the translation in logical units, so the shape can draw in the same
        // coordinates as `bounds`.
        mask.scale(dpr, dpr);
        mask.translate(-area.topLeft());
        shape(mask);
    }
    NeonShadow::blur(coverage, sigma * dpr);

    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    const QRgb premultiplied = qPremultiply(color.rgba());
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* a = coverage.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const uint k = a[x];
            // All four channels shrink by the same coverage, which keeps the pixel validly
            // premultiplied: 200 at coverage 128 becomes 100.
            out[x] = qRgba(qRed(premultiplied) * k / 255, qGreen(premultiplied) * k / 255,
                           qBlue(premultiplied) * k / 255, qAlpha(premultiplied) * k / 255);
        }
    }
    tinted.setDevicePixelRatio(dpr);
    at = area.topLeft();
    return tinted;
}

qreal pixelRatio(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

} // namespace

void NeonShadow::paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color,
                       const std::function<void(QPainter&)>& shape)
{
    QPointF at;
    const QImage picture = shadow(bounds, radius, color, pixelRatio(painter), painter.renderHints(), shape, at);
    if (!picture.isNull())
        painter.drawImage(at, picture);
}

void NeonShadow::Cache::paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color,
                              const std::function<void(QPainter&)>& shape)
{
    const qreal dpr = pixelRatio(painter);
    // The shape and the render hints are not compared, so one cache is meant for one shape whose
    // look depends on nothing but these values.
    if (!m_kept || m_dpr != dpr || m_bounds.size() != bounds.size() || m_radius != radius || m_color != color) {
        // Marks that the values were tried, even if the picture is null, so a shadow with nothing
        // to draw is not worked out at each paint.
        m_kept = true;
        m_dpr = dpr;
        m_bounds = bounds;
        m_radius = radius;
        m_color = color;
        m_image = shadow(bounds, radius, color, dpr, painter.renderHints(), shape, m_at);
        ++m_made;
    }
    // m_at belongs to the bounds the picture was made for: made at y 10 and asked for at y 40, it
    // is drawn 30 lower.
    if (!m_image.isNull())
        painter.drawImage(m_at + (bounds.topLeft() - m_bounds.topLeft()), m_image);
}
