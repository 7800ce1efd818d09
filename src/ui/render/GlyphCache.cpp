#include "ui/render/GlyphCache.h"

#include "ui/render/GlyphRasterizer.h"

#include <cstdlib>

namespace {

// True when some pixel is not `ink` at that pixel's coverage (what any monochrome glyph is, up to
// rounding).
bool leavesTheInk(const QImage& picture, QRgb ink)
{
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        return true;
    const int channels[3] = {qRed(ink), qGreen(ink), qBlue(ink)};
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            if (a == 0)
                continue;
            const int got[3] = {qRed(px), qGreen(px), qBlue(px)};
            for (int k = 0; k < 3; ++k)
                if (std::abs(got[k] - (channels[k] * a + 127) / 255) > 3)
                    return true;
        }
    }
    return false;
}

} // namespace

const ColourGlyphCache::Picture* ColourGlyphCache::find(const GlyphRasterizer& raster, const QString& text,
                                                        uint8_t style, int cells)
{
    const auto it = m_index.constFind(Key{raster.key(), text, quint32(style & 3) | quint32(cells) << 2});
    if (it == m_index.constEnd())
        return nullptr;
    m_order.splice(m_order.begin(), m_order, *it);
    return &m_order.front().picture;
}

const ColourGlyphCache::Picture* ColourGlyphCache::offer(const GlyphRasterizer& raster, const QString& text,
                                                         uint8_t style, int cells, const QImage& picture, QPoint offset,
                                                         QRgb ink)
{
    if (picture.isNull() || !leavesTheInk(picture, ink))
        return nullptr;
    // A cluster may mix a colour glyph with inked ones: only a picture no ink changes is shared.
    if (raster.rasterize(text, style, ink ^ 0xffffffu, cells, nullptr) != picture)
        return nullptr;
    Key key{raster.key(), text, quint32(style & 3) | quint32(cells) << 2};
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        m_order.splice(m_order.begin(), m_order, *it);
        return &m_order.front().picture;
    }
    const qsizetype bytes = picture.sizeInBytes();
    m_order.push_front(Kept{key, Picture{picture, offset}, bytes});
    m_index.insert(key, m_order.begin());
    m_bytes += bytes;
    // The newest one stays even alone over the bound: it is about to be drawn.
    while (m_bytes > m_maxBytes && m_order.size() > 1) {
        m_bytes -= m_order.back().bytes;
        m_index.remove(m_order.back().key);
        m_order.pop_back();
    }
    return &m_order.front().picture;
}

void GlyphCache::release()
{
    m_single.clear();
    m_clusters.clear();
    m_order.clear();
    m_oldest = 0;
}

void GlyphCache::configure(const GlyphRasterizer& raster)
{
    if (raster.key() == m_rasterKey)
        return;
    m_rasterKey = raster.key();
    m_single.clear();
    m_clusters.clear();
    m_order.clear();
    m_oldest = 0;
}

const GlyphCache::Glyph& GlyphCache::glyph(const GlyphRasterizer& raster, char32_t cp, const QString& cluster,
                                           uint8_t style, QRgb color, int cells)
{
    const quint64 bits = quint64(style & 3) << 21 | quint64(cells & 3) << 23 | quint64(color & 0xffffffu) << 25;
    if (cluster.isEmpty()) {
        const quint64 key = bits | (cp & 0x1fffff);
        if (auto it = m_single.constFind(key); it != m_single.constEnd())
            return *it;
        Glyph g = render(raster, QString::fromUcs4(&cp, 1), style, color, cells);
        remember(Key{QString(), key});
        return *m_single.insert(key, g);
    }
    Key key{cluster, bits};
    if (auto it = m_clusters.constFind(key); it != m_clusters.constEnd())
        return *it;
    Glyph g = render(raster, cluster, style, color, cells);
    remember(key);
    return *m_clusters.insert(key, g);
}

void GlyphCache::makeRoom()
{
    if (m_order.size() < size_t(kMaxEntries))
        return;
    // Full: the glyph kept longest goes (remember() gives its place in the ring to the next). One at a
    // time, so the heap takes back what it gave a moment ago instead of growing and shrinking.
    const Key& gone = m_order[m_oldest];
    if (gone.cluster.isEmpty())
        m_single.remove(gone.bits);
    else
        m_clusters.remove(gone);
}

void GlyphCache::remember(Key key)
{
    if (m_order.size() < size_t(kMaxEntries)) {
        m_order.push_back(std::move(key));
        return;
    }
    m_order[m_oldest] = std::move(key);
    m_oldest = (m_oldest + 1) % m_order.size();
}

GlyphCache::Glyph GlyphCache::render(const GlyphRasterizer& raster, const QString& text, uint8_t style, QRgb color,
                                     int cells)
{
    makeRoom();
    // Printable ASCII is the text face's own.
    ColourGlyphCache* colours = text.size() == 1 && text[0].unicode() < 0x7f ? nullptr : m_colours;
    if (colours)
        if (const ColourGlyphCache::Picture* kept = colours->find(raster, text, style, cells))
            return Glyph{kept->image, kept->offset};
    QPoint offset;
    QImage image = raster.rasterize(text, style, color, cells, &offset);
    if (colours)
        if (const ColourGlyphCache::Picture* kept = colours->offer(raster, text, style, cells, image, offset, color))
            return Glyph{kept->image, kept->offset};
    return Glyph{std::move(image), offset};
}
