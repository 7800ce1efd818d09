#include "ui/term/GlyphCache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

void GlyphCache::configure(const QFont& font, int cellWidth, int cellHeight, int baseline, qreal dpr)
{
    QFont fonts[4] = {font, font, font, font};
    fonts[Bold].setBold(true);
    fonts[Italic].setItalic(true);
    fonts[BoldItalic].setBold(true);
    fonts[BoldItalic].setItalic(true);
    bool same = cellWidth == m_cellWidth && cellHeight == m_cellHeight && baseline == m_baseline && dpr == m_dpr;
    for (int i = 0; i < 4; ++i)
        same = same && fonts[i] == m_fonts[i];
    if (same)
        return;
    for (int i = 0; i < 4; ++i) {
        m_fonts[i] = fonts[i];
        QStringList families{QLatin1String(kEmojiFamily)};
        families << fonts[i].families();
        families.removeDuplicates();
        m_emojiFonts[i] = fonts[i];
        m_emojiFonts[i].setFamilies(families);
    }
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_baseline = baseline;
    m_dpr = dpr;
    m_ascii.clear();
    m_other.clear();
}

const GlyphCache::Glyph& GlyphCache::glyph(char32_t cp, const QString& cluster, uint8_t style, QRgb color, int cells)
{
    if (size() >= kMaxEntries) {
        m_ascii.clear();
        m_other.clear();
    }
    const quint64 rgb = color & 0xffffffu;
    if (cluster.isEmpty() && cp > 0x20 && cp < 0x7f && cells == 1) {
        const quint64 key = quint64(cp) | quint64(style & 3) << 7 | rgb << 9;
        auto it = m_ascii.find(key);
        if (it == m_ascii.end())
            it = m_ascii.insert(key, render(QString(QChar(char16_t(cp))), style, color, 1));
        return *it;
    }
    Key key{cluster.isEmpty() ? QString::fromUcs4(&cp, 1) : cluster,
            quint64(style & 3) | rgb << 2 | quint64(cells) << 26};
    auto it = m_other.find(key);
    if (it == m_other.end())
        it = m_other.insert(key, render(key.text, style, color, cells));
    return *it;
}

GlyphCache::Glyph GlyphCache::render(const QString& text, uint8_t style, QRgb color, int cells) const
{
    QPoint offset;
    const QImage image = rasterize(text, style, color, cells, &offset);
    return Glyph{QPixmap::fromImage(image), offset};
}

QImage GlyphCache::rasterize(const QString& text, uint8_t style, QRgb color, int cells, QPoint* offset) const
{
    // Glyphs may overhang their cells (italics, wide fallback faces): leave room on both sides; the
    // renderer paints every background of a row before any glyph, so the overhang is never erased.
    const int span = m_cellWidth * cells;
    const int pad = m_cellWidth;
    const QSize logical(span + 2 * pad, m_cellHeight);
    QImage image(QSize(int(std::ceil(logical.width() * m_dpr)), int(std::ceil(logical.height() * m_dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_dpr);
    image.fill(Qt::transparent);

    // VS16 asks for the emoji picture of a base the text face also has (a keycap digit, a heart):
    // the emoji face draws the whole cluster as its one glyph.
    const bool emoji = cells == 2 && text.contains(QChar(0xFE0F));
    const QFont& f = emoji ? m_emojiFonts[style & 3] : m_fonts[style & 3];
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, true);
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
    p.drawText(QPointF(x, m_baseline), text);
    p.end();
    if (offset)
        *offset = QPoint(-pad, 0);
    return image;
}
