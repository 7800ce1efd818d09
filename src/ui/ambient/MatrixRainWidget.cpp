/*
 * Steps a rain model to the clock's time and draws its cells by copying ready-made glyph pictures.
 * The poller calls frame, which brings the settings into the model, steps it and asks for a
 * repaint; paintEvent reads the cells without moving the model. The pictures are made during
 * painting, when the glyphs, font, colours or scale differ from those they were made of. A cell
 * names its glyph by index, so the atlas keeps one entry per glyph in the model's order.
 */
#include "ui/ambient/MatrixRainWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "core/widgetkit/WidgetConfig.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>
#include <cmath>

namespace {

double wallSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

MatrixRainWidget::MatrixRainWidget(const CyberTheme& theme, QWidget* parent)
    : MatrixRainWidget(theme, wallSeconds, QRandomGenerator::global(), parent)
{
}

// m_clock has to stay declared before m_model, which is built with the clock's first reading.
MatrixRainWidget::MatrixRainWidget(const CyberTheme& theme, Clock clock, QRandomGenerator* random, QWidget* parent)
    : CyberWidget(theme, parent), m_clock(std::move(clock)), m_model(m_clock(), random), m_poller(new Poller(this))
{
    setFont(WidgetFonts::mono());
    schedule();
}

// Read anew at each paint, so a changed setting shows with the next repaint, when atlas meets a
// colour it was not made for.
QColor MatrixRainWidget::rainColor() const
{
    return CyberTheme::color(RainModel::rainColor(
        theme(), value(context().widgetConfig, QStringLiteral("color"), QStringLiteral("accent"))));
}

void MatrixRainWidget::frame()
{
    const WidgetConfig& config = context().widgetConfig;
    m_model.speed = RainModel::speedSetting(value(config, QStringLiteral("speed"), {}));
    // Splitting the set into graphemes is most of a frame's own work, so it waits for the settings to change.
    QString charset = value(config, QStringLiteral("charset"), QStringLiteral("katakana"));
    QString chars = value(config, QStringLiteral("chars"), {});
    // m_charset starts empty, so the default name already differs on the first frame and the set
    // is built. A set that comes out empty is tried again on each frame.
    if (m_model.glyphs.isEmpty() || charset != m_charset || chars != m_chars) {
        QStringList glyphs = RainModel::charset(charset, chars);
        if (glyphs != m_model.glyphs)
            m_model.glyphs = std::move(glyphs);
        m_charset = std::move(charset);
        m_chars = std::move(chars);
    }
    m_model.step(RainModel::fit(width()), RainModel::fit(height()), m_clock());
    update();
}

void MatrixRainWidget::contextChanged()
{
    schedule();
}

void MatrixRainWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    // The columns appear with the panel, without moving while the slot may not run.
    if (m_model.drops.empty())
        m_model.step(RainModel::fit(width()), RainModel::fit(height()), m_model.last);
}

void MatrixRainWidget::schedule()
{
    m_poller->poll(frameInterval, context().widgetsActive, {}, [this] { frame(); });
}

// Each glyph is drawn as the text would be at the centre of the first cell, at the same fraction of a
// device pixel: every other cell lies a whole number of pixels away, so copying the picture there gives
// the pixels the text would.
const MatrixRainWidget::Atlas& MatrixRainWidget::atlas(const QColor& head, const QColor& trail)
{
    const qreal ratio = devicePixelRatioF();
    Atlas& a = m_atlas;
    // Everything the pictures depend on is compared here; an input missing from this test would
    // leave old pictures in use. The ratio starts at 0, which no screen has, so the first call
    // does not match.
    if (a.glyphs == m_model.glyphs && a.font == font() && a.headColor == head && a.trailColor == trail &&
        a.ratio == ratio)
        return a;
    // Clears the whole atlas, since source and at are appended to below and would otherwise keep
    // the old entries in front.
    a = Atlas{};
    ++m_picturesMade;
    a.glyphs = m_model.glyphs;
    a.font = font();
    a.headColor = head;
    a.trailColor = trail;
    a.ratio = ratio;

    // Room around the text's box for ink that leaves it (accents, wide or slanted glyphs).
    const QFontMetricsF metrics(font());
    const int margin = int(std::ceil(metrics.height() * ratio));
    struct Picture {
        QImage head; // cut to its ink
        QImage trail;
        QPoint at;
    };
    std::vector<Picture> pictures;
    pictures.reserve(std::size_t(a.glyphs.size()));
    int width = 0;
    int height = 0;
    for (const QString& glyph : std::as_const(a.glyphs)) {
        QStaticText text(glyph);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font());
        const QSizeF size = text.size();
        const QPointF topLeft =
            QPointF(RainModel::cell / 2 - size.width() / 2, RainModel::cell / 2 - size.height() / 2) * ratio;
        // Only the whole pixels go into the glyph's position; the fraction is drawn into the
        // picture. A left edge of 2.75 gives 2 and 0.75. Rounding down matters for glyphs larger
        // than the cell: -0.25 becomes -1 and 0.75, so the fraction is never negative.
        const QPoint whole(int(std::floor(topLeft.x())), int(std::floor(topLeft.y())));
        const auto draw = [&](const QColor& color) {
            QImage image(int(std::ceil(size.width() * ratio)) + 2 * margin,
                         int(std::ceil(size.height() * ratio)) + 2 * margin, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            image.setDevicePixelRatio(ratio);
            QPainter p(&image);
            p.setFont(font());
            p.setPen(color);
            // The offset is worked out in device pixels, but the image's ratio makes the painter
            // count in logical units, hence the division.
            p.drawStaticText((QPointF(margin, margin) + topLeft - QPointF(whole)) / ratio, text);
            return image;
        };
        const QImage headImage = draw(head);
        const QImage trailImage = draw(trail);
        // The ink is the union of both colours' pixels. Both pictures are cut to this one
        // rectangle, which lets them share a single source rectangle and position.
        QRect ink;
        for (const QImage* image : {&headImage, &trailImage})
            for (int y = 0; y < image->height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image->constScanLine(y));
                for (int x = 0; x < image->width(); ++x)
                    if (qAlpha(line[x]) != 0)
                        ink |= QRect(x, y, 1, 1);
            }
        Picture picture;
        // A glyph without ink, such as a space, keeps null pictures of width 0 but is still
        // pushed, so that the indexes after it stay right. paintEvent skips its empty rectangle.
        if (!ink.isEmpty()) {
            // Pieces of device pixels, copied one to one into the pictures.
            picture.head = headImage.copy(ink);
            picture.head.setDevicePixelRatio(1);
            picture.trail = trailImage.copy(ink);
            picture.trail.setDevicePixelRatio(1);
            // Turns the ink's place in the image back into one relative to the cell. With whole 2,
            // margin 20 and ink starting at 23, the glyph goes 2 - 20 + 23 = 5 pixels right of the
            // cell's edge.
            picture.at = whole - QPoint(margin, margin) + ink.topLeft();
        }
        width += picture.trail.width();
        height = std::max(height, picture.trail.height());
        pictures.push_back(std::move(picture));
    }

    // At least one pixel each way, because an image of size zero is null and cannot be painted on.
    a.head = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    a.head.fill(Qt::transparent);
    a.trail = a.head;
    {
        // The inner block ends both painters before the ratio is set and the pictures are handed
        // out. Until then the strips have ratio 1, so x counts pixels.
        QPainter headPainter(&a.head);
        QPainter trailPainter(&a.trail);
        headPainter.setCompositionMode(QPainter::CompositionMode_Source);
        trailPainter.setCompositionMode(QPainter::CompositionMode_Source);
        int x = 0;
        for (const Picture& picture : pictures) {
            a.source.emplace_back(x, 0, picture.trail.width(), picture.trail.height());
            a.at.push_back(picture.at);
            headPainter.drawImage(x, 0, picture.head);
            trailPainter.drawImage(x, 0, picture.trail);
            x += picture.trail.width();
        }
    }
    a.head.setDevicePixelRatio(ratio);
    a.trail.setDevicePixelRatio(ratio);
    return a;
}

void MatrixRainWidget::paintEvent(QPaintEvent*)
{
    const QColor trail = rainColor();
    const Atlas& pictures = atlas(CyberTheme::color(theme().fg), trail);
    QPainter p(this);
    const qreal ratio = pictures.ratio;
    const int rows = RainModel::fit(height());
    const int glyphCount = int(pictures.source.size());
    for (const RainModel::Cell& cell : m_model.cells(rows)) {
        // An index past the atlas or a glyph without ink draws nothing; with an empty set that
        // holds for each cell.
        if (cell.glyph >= glyphCount || pictures.source[std::size_t(cell.glyph)].isEmpty())
            continue;
        p.setOpacity(cell.k == 0 ? 1.0 : RainModel::trailOpacity(cell.k));
        // The cell's corner is rounded to a whole device pixel before the glyph's offset is added,
        // so the copy lands on the pixel grid. A corner at 42 units and ratio 1.25 lies at 52.5
        // and is moved to 53.
        const QPoint origin(int(std::lround(RainModel::cell * cell.col * ratio)),
                            int(std::lround(RainModel::cell * cell.row * ratio)));
        const QPointF to = QPointF(origin + pictures.at[std::size_t(cell.glyph)]) / ratio;
        p.drawImage(to, cell.k == 0 ? pictures.head : pictures.trail, pictures.source[std::size_t(cell.glyph)]);
    }
}

WidgetKindRow MatrixRainWidget::kindRow()
{
    return widgetKindRow<MatrixRainWidget>({.id = "matrix",
                                            .title = "MATRIX RAIN",
                                            .category = WidgetCategory::eyeCandy,
                                            .symbol = "chevron.left.forwardslash.chevron.right",
                                            .blurb = "Falling code rain"},
                                           AmbientWidgetRules::matrix());
}
