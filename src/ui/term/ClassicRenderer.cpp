/*
 * Turns a font into whole-pixel cell metrics and paints snapshot rows with them. setFont() has to
 * come first, since it sets both the metrics and the glyph cache that painting uses. paintRows()
 * has RowLayout turn each row into draw operations and paints them, then does the same once for
 * the overlay, which therefore lands on top of the text. paintOps() carries the operations out and
 * hands glyphs and underlines to their own methods.
 */
#include "ui/term/ClassicRenderer.h"

#include "ui/term/BoxDrawing.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr const char* kEmojiFamily = GlyphCache::kEmojiFamily;
} // namespace

void ClassicRenderer::setFont(const QFont& font, qreal dpr)
{
    // The face first by its real name: an alias such as "monospace" does not match as the head of a
    // family list, and the emoji face behind it (which has digits) would then draw the digits.
    QFont f = font;
    QStringList families{QFontInfo(font).family()};
    // The first requested family is skipped, as its resolved name already heads the list; the rest
    // keep their order without repeats.
    for (const QString& family : font.families().mid(1))
        if (!families.contains(family))
            families << family;
    if (!families.contains(QLatin1String(kEmojiFamily)))
        families << QLatin1String(kEmojiFamily);
    f.setFamilies(families);
    f.setKerning(false);
    // Full hinting keeps stems on whole pixels, which a grid of fixed cells wants.
    f.setHintingPreference(QFont::PreferFullHinting);
    m_font = f;
    m_dpr = dpr > 0 ? dpr : 1;

    const QFontMetricsF fm(f);
    Metrics m;
    // An advance of 8.4 gives cells 8 wide; ascent 14.2 and descent 3.6 give height 18 and
    // baseline 15. The lower bounds keep a degenerate font from producing empty cells.
    m.cellWidth = std::max(1, int(std::lround(fm.horizontalAdvance(QLatin1Char('M')))));
    m.cellHeight = std::max(2, int(std::ceil(fm.ascent() + fm.descent())));
    m.baseline = std::min(m.cellHeight - 1, int(std::ceil(fm.ascent())));
    m.lineWidth = std::max(1, int(std::lround(fm.lineWidth())));
    // At least one pixel below the baseline, yet with the whole line inside the cell: baseline 15,
    // height 18, line width 1 and a font position of 1.4 give 16.
    m.underlineY =
        std::clamp(m.baseline + std::max(1, int(std::lround(fm.underlinePos()))), 0, m.cellHeight - m.lineWidth);
    m.strikeY =
        std::clamp(m.baseline - int(std::lround(fm.strikeOutPos())) - m.lineWidth / 2, 0, m.cellHeight - m.lineWidth);
    m_metrics = m;
    m_glyphs.configure(f, m.cellWidth, m.cellHeight, m.baseline, m_dpr);
}

void ClassicRenderer::paintRows(QPainter& p, const ScreenSnapshot& snap, int first, int last, int width,
                                const Overlay& overlay)
{
    // The range shrinks to the rows the snapshot has. If none are left, the loop does not run and
    // the filter below removes every overlay operation.
    first = std::max(first, 0);
    last = std::min(last, int(snap.rows.size()) - 1);
    const Metrics& m = m_metrics;
    for (int i = first; i <= last; ++i) {
        p.fillRect(QRect(0, i * m.cellHeight, width, m.cellHeight), QColor::fromRgb(snap.background));
        RowLayout::row(snap, i, m, overlay.selection, m_ops);
        paintOps(p, snap, m_ops, overlay);
    }
    RowLayout::overlay(snap, overlay, m, preeditWidth(overlay.preedit), m_ops);
    // The overlay is laid out for the whole snapshot; operations outside the range would paint
    // over rows whose background was not refilled in this pass.
    std::erase_if(m_ops, [&](const DrawOp& op) { return op.row < first || op.row > last; });
    paintOps(p, snap, m_ops, overlay);
}

int ClassicRenderer::preeditWidth(const QString& text) const
{
    return text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(text)));
}

void ClassicRenderer::paintOps(QPainter& p, const ScreenSnapshot& snap, const std::vector<DrawOp>& ops,
                               const Overlay& overlay)
{
    for (const DrawOp& op : ops) {
        const QColor color = QColor::fromRgba(op.color);
        switch (op.kind) {
        case DrawOp::Fill:
            p.fillRect(QRect(op.x, op.y, op.w, op.h), color);
            break;
        case DrawOp::Glyph:
            paintGlyph(p, snap, op);
            break;
        case DrawOp::Underline:
            paintUnderline(p, op.style, op.x, op.y, op.cells, color);
            break;
        case DrawOp::Frame:
            p.save();
            p.setPen(QPen(color, 1));
            p.setBrush(Qt::NoBrush);
            // A one-pixel pen is centred on its path, so the half-pixel inset keeps the frame
            // inside its box: with x 0 and w 8 the path runs from 0.5 to 7.5 and covers pixels 0
            // to 7.
            p.drawRect(QRectF(op.x + 0.5, op.y + 0.5, op.w - 1, op.h - 1));
            p.restore();
            break;
        case DrawOp::Preedit:
            p.setFont(m_font);
            p.setPen(color);
            p.drawText(QPointF(op.x, op.y + m_metrics.baseline), overlay.preedit);
            break;
        }
    }
}

void ClassicRenderer::paintGlyph(QPainter& p, const ScreenSnapshot& snap, const DrawOp& op)
{
    const Metrics& m = m_metrics;
    if (op.cluster == 0 && BoxDrawing::handles(op.cp)) {
        BoxDrawing::draw(p, QRect(op.x, op.y, m.cellWidth, m.cellHeight), m_dpr, op.cp, QColor::fromRgb(op.color));
        return;
    }
    const GlyphCache::Glyph& g = m_glyphs.glyph(op.cp, RowLayout::clusterText(snap, op), op.style, op.color, op.cells);
    p.drawPixmap(QPoint(op.x + g.offset.x(), op.y + g.offset.y()), g.pixmap);
}

void ClassicRenderer::paintUnderline(QPainter& p, int style, int x, int y, int cells, const QColor& ul) const
{
    const Metrics& m = m_metrics;
    const int w = cells * m.cellWidth;
    const int lw = m.lineWidth;
    const int uy = y + m.underlineY;
    switch (vt::UnderlineStyle(style)) {
    case vt::UnderlineStyle::Single:
        p.fillRect(QRect(x, uy, w, lw), ul);
        break;
    case vt::UnderlineStyle::Double: {
        // The second line is held inside the cell, and the first moves up if needed to keep a gap
        // of one line width. With height 18, underlineY 16 and line width 1 the lines land at 17
        // and 15, not at 18 and 16.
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
        // Two arcs per cell, the first upwards and the next downwards. A quadratic curve gets only
        // half way to its control point, so the wave swings amp / 2 to either side of `mid`.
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
        // A cell 9 wide gets a dash of 6 that starts 1 pixel in, so the pattern repeats with the
        // cells and neighbouring dashes stay apart.
        const int dash = std::max(2, m.cellWidth * 2 / 3);
        for (int k = 0; k < cells; ++k)
            p.fillRect(QRect(x + k * m.cellWidth + (m.cellWidth - dash) / 2, uy, dash, lw), ul);
        break;
    }
    default:
        break;
    }
}
