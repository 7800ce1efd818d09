#include "ui/term/ClassicRenderer.h"

#include "ui/term/BoxDrawing.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr const char* kEmojiFamily = GlyphCache::kEmojiFamily;

int cellSpan(const SnapshotCell& c)
{
    return (c.attrs & vt::Attr::Wide) ? 2 : 1;
}
} // namespace

void ClassicRenderer::setFont(const QFont& font, qreal dpr)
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
    m_font = f;
    m_dpr = dpr > 0 ? dpr : 1;

    const QFontMetricsF fm(f);
    Metrics m;
    m.cellWidth = std::max(1, int(std::lround(fm.horizontalAdvance(QLatin1Char('M')))));
    m.cellHeight = std::max(2, int(std::ceil(fm.ascent() + fm.descent())));
    m.baseline = std::min(m.cellHeight - 1, int(std::ceil(fm.ascent())));
    m.lineWidth = std::max(1, int(std::lround(fm.lineWidth())));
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
    first = std::max(first, 0);
    last = std::min(last, int(snap.rows.size()) - 1);
    for (int i = first; i <= last; ++i)
        paintRow(p, snap, i, width, overlay);
    if (snap.cursorRow >= first && snap.cursorRow <= last) {
        paintCursor(p, snap, overlay);
        paintPreedit(p, snap, overlay);
    }
}

void ClassicRenderer::paintRow(QPainter& p, const ScreenSnapshot& snap, int index, int width, const Overlay& overlay)
{
    const Metrics& m = m_metrics;
    const SnapshotRow& row = snap.rows[size_t(index)];
    const int y = index * m.cellHeight;
    const int n = int(row.cells.size());
    p.fillRect(QRect(0, y, width, m.cellHeight), QColor::fromRgb(snap.background));

    // Backgrounds first, in runs, then the selection: glyphs that overhang their cell are drawn
    // after every background of the row, so no neighbour erases them.
    for (int col = 0; col < n;) {
        const SnapshotCell& c = row.cells[size_t(col)];
        int end = col + 1;
        while (end < n && row.cells[size_t(end)].bgIsDefault == c.bgIsDefault && row.cells[size_t(end)].bg == c.bg)
            ++end;
        if (!c.bgIsDefault)
            p.fillRect(QRect(col * m.cellWidth, y, (end - col) * m.cellWidth, m.cellHeight), QColor::fromRgb(c.bg));
        col = end;
    }
    if (overlay.selection.isValid()) {
        for (int col = 0; col < n;) {
            if (!row.cells[size_t(col)].selected) {
                ++col;
                continue;
            }
            int end = col + 1;
            while (end < n && row.cells[size_t(end)].selected)
                ++end;
            p.fillRect(QRect(col * m.cellWidth, y, (end - col) * m.cellWidth, m.cellHeight), overlay.selection);
            col = end;
        }
    }

    for (int col = 0; col < n; ++col) {
        const SnapshotCell& c = row.cells[size_t(col)];
        if (c.attrs & vt::Attr::Spacer)
            continue;
        if (!(c.attrs & vt::Attr::Invisible))
            paintGlyph(p, row, c, c.fg, col * m.cellWidth, y);
        paintDecorations(p, c, col * m.cellWidth, y, cellSpan(c));
    }

    if (overlay.linkRow == index) {
        const int from = std::max(0, overlay.linkFrom), to = std::min(n - 1, overlay.linkTo);
        for (int col = from; col <= to; ++col)
            p.fillRect(QRect(col * m.cellWidth, y + m.underlineY, m.cellWidth, m.lineWidth),
                       QColor::fromRgb(row.cells[size_t(col)].fg));
    }
}

void ClassicRenderer::paintGlyph(QPainter& p, const SnapshotRow& row, const SnapshotCell& c, QRgb ink, int x, int y)
{
    const Metrics& m = m_metrics;
    if (c.cluster == 0) {
        if (c.cp == 0 || c.cp == U' ')
            return;
        if (BoxDrawing::handles(c.cp)) {
            BoxDrawing::draw(p, QRect(x, y, m.cellWidth, m.cellHeight), m_dpr, c.cp, QColor::fromRgb(ink));
            return;
        }
    }
    const QString cluster = c.cluster ? row.clusters[size_t(c.cluster - 1)] : QString();
    const uint8_t style = GlyphCache::styleOf(c.attrs);
    const GlyphCache::Glyph& g = m_glyphs.glyph(c.cp, cluster, style, ink, cellSpan(c));
    p.drawPixmap(QPoint(x + g.offset.x(), y + g.offset.y()), g.pixmap);
}

void ClassicRenderer::paintDecorations(QPainter& p, const SnapshotCell& c, int x, int y, int cells)
{
    const Metrics& m = m_metrics;
    const int w = cells * m.cellWidth;
    const int lw = m.lineWidth;
    const QColor ink = QColor::fromRgb(c.fg);
    paintUnderline(p, (c.attrs & vt::Attr::UnderlineMask) >> vt::Attr::UnderlineShift, x, y, cells,
                   QColor::fromRgb(c.underline));
    if (c.attrs & vt::Attr::Strike)
        p.fillRect(QRect(x, y + m.strikeY, w, lw), ink);
    if (c.attrs & vt::Attr::Overline)
        p.fillRect(QRect(x, y, w, lw), ink);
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

void ClassicRenderer::paintCursor(QPainter& p, const ScreenSnapshot& snap, const Overlay& overlay)
{
    if (!snap.cursorVisible || !overlay.preedit.isEmpty())
        return;
    if (overlay.focused && !overlay.cursorOn)
        return;
    const Metrics& m = m_metrics;
    const SnapshotRow& row = snap.rows[size_t(snap.cursorRow)];
    int col = std::clamp(snap.cursorColumn, 0, std::max(0, int(row.cells.size()) - 1));
    if (row.cells.empty())
        return;
    if ((row.cells[size_t(col)].attrs & vt::Attr::Spacer) && col > 0)
        --col;
    const SnapshotCell& c = row.cells[size_t(col)];
    const int x = col * m.cellWidth, y = snap.cursorRow * m.cellHeight;
    const int w = cellSpan(c) * m.cellWidth;
    const QColor color = QColor::fromRgb(snap.cursorColor);
    const int thick = std::max(2, int(std::lround(m.cellHeight / 10.0)));

    if (!overlay.focused) { // a hollow block says where typing would go without claiming focus
        p.save();
        p.setPen(QPen(color, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x + 0.5, y + 0.5, w - 1, m.cellHeight - 1));
        p.restore();
        return;
    }
    switch (snap.cursorShape) {
    case vt::CursorShape::Bar:
        p.fillRect(QRect(x, y, thick, m.cellHeight), color);
        break;
    case vt::CursorShape::Underline:
        p.fillRect(QRect(x, y + m.cellHeight - thick, w, thick), color);
        break;
    case vt::CursorShape::Block:
        p.fillRect(QRect(x, y, w, m.cellHeight), color);
        // The character under a block cursor shows in the cell's background colour.
        if (!(c.attrs & vt::Attr::Invisible))
            paintGlyph(p, row, c, c.bgIsDefault ? snap.background : c.bg, x, y);
        break;
    }
}

void ClassicRenderer::paintPreedit(QPainter& p, const ScreenSnapshot& snap, const Overlay& overlay)
{
    if (overlay.preedit.isEmpty())
        return;
    const Metrics& m = m_metrics;
    const int x = snap.cursorColumn * m.cellWidth, y = snap.cursorRow * m.cellHeight;
    const QFontMetricsF fm(m_font);
    const int w = int(std::ceil(fm.horizontalAdvance(overlay.preedit)));
    p.fillRect(QRect(x, y, w, m.cellHeight), QColor::fromRgb(snap.background));
    p.setFont(m_font);
    p.setPen(QColor::fromRgb(snap.foreground));
    p.drawText(QPointF(x, y + m.baseline), overlay.preedit);
    p.fillRect(QRect(x, y + m.underlineY, w, m.lineWidth), QColor::fromRgb(snap.foreground));
}
