#include "ui/render/GlyphRasterizer.h"

#include "vt/grid/Cell.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstring>

struct GlyphRasterizer::Scratch {
    QImage image;
    QPainter painter;
};

QRect GlyphRasterizer::inkBounds(const QImage& image, const QRect& area)
{
    int left = area.right() + 1, right = -1, top = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = area.left();
        while (x <= area.right() && qAlpha(line[x]) == 0)
            ++x;
        if (x > area.right())
            continue;
        int last = area.right();
        while (qAlpha(line[last]) == 0)
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        top = top < 0 ? y : top;
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

GlyphRasterizer::GlyphRasterizer() = default;
GlyphRasterizer::~GlyphRasterizer() = default;
GlyphRasterizer::GlyphRasterizer(GlyphRasterizer&&) noexcept = default;
// NOLINTNEXTLINE(bugprone-reserved-identifier): clang-tidy 14 names the defaulted parameter itself
GlyphRasterizer& GlyphRasterizer::operator=(GlyphRasterizer&&) noexcept = default;

void GlyphRasterizer::setFont(const QFont& font, qreal dpr)
{
    // The face first by its real name: an alias such as "monospace" does not match as the head of a
    // family list, and the emoji face behind it (which has digits) would then draw the digits.
    QFont f = font;
    QStringList families{QFontInfo(font).family()};
    for (const QString& family : font.families().mid(1))
        if (!families.contains(family))
            families << family;
    if (!families.contains(QLatin1String(kEmojiFamily)))
        families << QLatin1String(kEmojiFamily);
    f.setFamilies(families);
    f.setKerning(false);
    // Full hinting keeps stems on whole pixels, which a grid of fixed cells wants.
    f.setHintingPreference(QFont::PreferFullHinting);
    m_dpr = dpr > 0 ? dpr : 1;

    const QFontMetricsF fm(f);
    CellMetrics m;
    m.cellWidth = std::max(1, int(std::lround(fm.horizontalAdvance(QLatin1Char('M')))));
    m.cellHeight = std::max(2, int(std::ceil(fm.ascent() + fm.descent())));
    m.baseline = std::min(m.cellHeight - 1, int(std::ceil(fm.ascent())));
    m.lineWidth = std::max(1, int(std::lround(fm.lineWidth())));
    m.underlineY =
        std::clamp(m.baseline + std::max(1, int(std::lround(fm.underlinePos()))), 0, m.cellHeight - m.lineWidth);
    m.strikeY =
        std::clamp(m.baseline - int(std::lround(fm.strikeOutPos())) - m.lineWidth / 2, 0, m.cellHeight - m.lineWidth);
    m_metrics = m;

    for (int i = 0; i < 4; ++i) {
        m_fonts[i] = f;
        if (i & 1)
            m_fonts[i].setBold(true);
        if (i & 2)
            m_fonts[i].setItalic(true);
        QStringList emojiFirst{QLatin1String(kEmojiFamily)};
        emojiFirst << families;
        emojiFirst.removeDuplicates();
        m_emojiFonts[i] = m_fonts[i];
        m_emojiFonts[i].setFamilies(emojiFirst);
    }
    m_key = f.toString() + u'|' + families.join(u',') + u'|' + QString::number(m_dpr) + u'|' +
            QString::number(m.cellWidth) + u'x' + QString::number(m.cellHeight) + u'@' + QString::number(m.baseline);
    m_scratch.reset();
}

int GlyphRasterizer::preeditWidth(const QString& text) const
{
    return text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
}

QImage GlyphRasterizer::rasterize(const QString& text, uint8_t style, QRgb color, int cells, QPoint* offset) const
{
    ++m_rasterizations;
    const CellMetrics& m = m_metrics;
    // Glyphs may overhang their cells (italics, wide fallback faces): leave room on both sides; the
    // renderers paint every background of a row before any glyph, so the overhang is never erased.
    const int span = m.cellWidth * cells;
    const int pad = m.cellWidth;
    const QSize size(int(std::ceil((span + 2 * pad) * m_dpr)), int(std::ceil(m.cellHeight * m_dpr)));
    if (!m_scratch || m_scratch->image.width() < size.width()) {
        m_scratch = std::make_unique<Scratch>();
        m_scratch->image = QImage(size.expandedTo(QSize(int(std::ceil(4 * m.cellWidth * m_dpr)), 1)),
                                  QImage::Format_ARGB32_Premultiplied);
        m_scratch->image.setDevicePixelRatio(m_dpr);
        m_scratch->painter.begin(&m_scratch->image);
        m_scratch->painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
    QImage& scratch = m_scratch->image;
    std::memset(scratch.bits(), 0, size_t(scratch.sizeInBytes())); // transparent
    // The painter is set up afresh for each glyph rather than saved and restored: a saved state is a
    // heap block per glyph.
    QPainter& p = m_scratch->painter;
    p.resetTransform();

    // VS16 asks for the emoji picture of a base the text face also has (a keycap digit, a heart):
    // the emoji face draws the whole cluster as its one glyph.
    const bool emoji = cells == 2 && text.contains(QChar(0xFE0F));
    const QFont& f = emoji ? m_emojiFonts[style & 3] : m_fonts[style & 3];
    p.setFont(f);
    p.setPen(QColor::fromRgb(color));
    // A fallback face wider than the cells (CJK from another font, emoji) is squeezed to fit, so
    // columns stay aligned.
    const qreal advance = QFontMetricsF(f).horizontalAdvance(text);
    qreal x = pad;
    if (advance > span + 0.5) {
        p.translate(pad, 0);
        p.scale(span / advance, 1.0);
        x = 0;
    } else if (cells == 2 && advance < span - 0.5) {
        x = pad + (span - advance) / 2; // a narrow glyph in a wide cell sits in its middle
    }
    p.drawText(QPointF(x, m.baseline), text);
    // Only the inked part is kept, cut at whole logical pixels: most of the room left for overhangs
    // is empty, and every draw would blend it.
    QRect keep(QPoint(0, 0), size);
    const int step = std::max(1, int(m_dpr));
    if (step == m_dpr) {
        keep = inkBounds(scratch, keep);
        if (keep.isEmpty())
            return QImage();
        const int left = keep.left() / step * step, top = keep.top() / step * step;
        const int right = std::min(size.width(), (keep.right() / step + 1) * step);
        const int bottom = std::min(size.height(), (keep.bottom() / step + 1) * step);
        keep = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    }
    if (offset)
        *offset = QPoint(-pad + keep.left() / step, keep.top() / step);
    return scratch.copy(keep);
}

void GlyphRasterizer::paintUnderline(QPainter& p, int style, int x, int y, int cells, const QColor& ul) const
{
    const CellMetrics& m = m_metrics;
    const int w = cells * m.cellWidth;
    const int lw = m.lineWidth;
    const int uy = y + m.underlineY;
    switch (vt::UnderlineStyle(style)) {
    case vt::UnderlineStyle::Single:
        p.fillRect(QRect(x, uy, w, lw), ul);
        break;
    case vt::UnderlineStyle::Double: {
        const int second = std::min(uy + 2 * lw, y + m.cellHeight - lw);
        const int firstY = std::min(uy, second - 2 * lw);
        p.fillRect(QRect(x, firstY, w, lw), ul);
        p.fillRect(QRect(x, second, w, lw), ul);
        break;
    }
    case vt::UnderlineStyle::Curly: {
        const qreal amp = std::max<qreal>(1.0, m.cellHeight / 12.0);
        const qreal mid = std::min<qreal>(uy + amp / 2, y + m.cellHeight - amp - lw / 2.0);
        QPainterPath path(QPointF(x, mid));
        const qreal half = m.cellWidth / 2.0;
        for (int i = 0; i < cells * 2; ++i) {
            const qreal x0 = x + i * half;
            path.quadTo(QPointF(x0 + half / 2, mid + ((i % 2) ? amp : -amp)), QPointF(x0 + half, mid));
        }
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ul, lw));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
        break;
    }
    case vt::UnderlineStyle::Dotted:
        for (int xx = x; xx < x + w; xx += 2 * lw)
            p.fillRect(QRect(xx, uy, lw, lw), ul);
        break;
    case vt::UnderlineStyle::Dashed: {
        const int dash = std::max(2, m.cellWidth * 2 / 3);
        for (int k = 0; k < cells; ++k)
            p.fillRect(QRect(x + k * m.cellWidth + (m.cellWidth - dash) / 2, uy, dash, lw), ul);
        break;
    }
    default:
        break;
    }
}
