#include "ui/render/GlyphCache.h"

#include "ui/render/GlyphRasterizer.h"

#include <QByteArray>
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
    return m_kept.find(Key{raster.key(), text, quint32(style & 3) | quint32(cells) << 2});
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
    return m_kept.insert(Key{raster.key(), text, quint32(style & 3) | quint32(cells) << 2}, Picture{picture, offset},
                         picture.sizeInBytes());
}

QImage GlyphCoverageCache::inked(const QImage& coverage, QRgb ink)
{
    QImage out(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(coverage.devicePixelRatio());
    const uint channels[3] = {uint(qRed(ink)), uint(qGreen(ink)), uint(qBlue(ink))};
    const auto times = [](uint c, uint a) {
        const uint t = c * a;
        return (t + (t >> 8) + 0x80) >> 8;
    };
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* in = coverage.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x) {
            const uint a = in[x];
            line[x] = qRgba(int(times(channels[0], a)), int(times(channels[1], a)), int(times(channels[2], a)), int(a));
        }
    }
    return out;
}

bool GlyphCoverageCache::find(const GlyphRasterizer& raster, char32_t cp, uint8_t style, int cells, QRgb ink,
                              QImage* picture, QPoint* offset)
{
    const Coverage* kept =
        m_kept.find(Key{raster.key(), quint64(cp) | quint64(style & 3) << 32 | quint64(cells) << 34});
    if (!kept)
        return false;
    *picture = kept->alpha.isNull() ? QImage() : inked(kept->alpha, ink);
    *offset = kept->offset;
    return true;
}

bool GlyphCoverageCache::offer(const GlyphRasterizer& raster, char32_t cp, uint8_t style, int cells,
                               const QImage& picture, QPoint offset, QRgb ink)
{
    Coverage coverage{QImage(), offset};
    if (!picture.isNull()) {
        if (picture.format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        coverage.alpha = QImage(picture.size(), QImage::Format_Alpha8);
        coverage.alpha.setDevicePixelRatio(picture.devicePixelRatio());
        for (int y = 0; y < picture.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            uchar* line = coverage.alpha.scanLine(y);
            for (int x = 0; x < picture.width(); ++x)
                line[x] = uchar(qAlpha(in[x]));
        }
        if (inked(coverage.alpha, ink) != picture)
            return false; // a colour glyph
        // Glyphs that overlap inside one picture (a code point the font draws in parts) blend in two
        // steps, which rounds apart from one step in most inks, but never in channels of 0 or 255: an
        // ink made only of those proves nothing, so such a picture is checked once more in one that is not.
        const auto telling = [](int c) { return c != 0 && c != 255; };
        if (!telling(qRed(ink)) || !telling(qGreen(ink)) || !telling(qBlue(ink))) {
            constexpr QRgb kProbe = 0xff9d3b6eu;
            QPoint at;
            const QImage again = raster.rasterize(QString::fromUcs4(&cp, 1), style, kProbe, cells, &at);
            if (at != offset || inked(coverage.alpha, kProbe) != again)
                return false;
        }
    }
    // What a kept glyph costs besides its pixels: its image's header, the list's and index's entries.
    constexpr qsizetype kOverhead = 256;
    const qsizetype bytes = coverage.alpha.sizeInBytes() + kOverhead;
    m_kept.insert(Key{raster.key(), quint64(cp) | quint64(style & 3) << 32 | quint64(cells) << 34}, std::move(coverage),
                  bytes);
    return true;
}

GlyphCache::GlyphCache(ColourGlyphCache* colours, GlyphCoverageCache* coverage, qsizetype maxBytes,
                       InstalledFaces* faces)
    : m_colours(colours), m_coverage(coverage), m_maxBytes(maxBytes),
      m_ownFaces(faces ? nullptr : std::make_unique<InstalledFaces>()), m_faces(faces ? faces : m_ownFaces.get())
{
}

bool GlyphCache::drawable(char32_t cp)
{
    if (cp < 0x7f)
        return true; // the text face's own
    return m_faces->has(cp);
}

void GlyphCache::release()
{
    m_single.clear();
    m_clusters.clear();
    m_order.clear();
    m_bytes = 0;
}

void GlyphCache::configure(const GlyphRasterizer& raster)
{
    if (raster.key() == m_rasterKey)
        return;
    m_rasterKey = raster.key();
    release();
}

const GlyphCache::Glyph& GlyphCache::glyph(const GlyphRasterizer& raster, char32_t cp, const QString& cluster,
                                           uint8_t style, QRgb color, int cells)
{
    const quint64 bits = quint64(style & 3) << 21 | quint64(cells & 3) << 23 | quint64(color & 0xffffffu) << 25;
    if (cluster.isEmpty()) {
        const quint64 key = bits | (cp & 0x1fffff);
        if (auto it = m_single.constFind(key); it != m_single.constEnd())
            return *it;
        // Only a glyph not kept yet is checked: the ones drawn every frame never are. A code point no face
        // has is kept once, as the replacement.
        if (cp != kReplacement && !drawable(cp))
            return glyph(raster, kReplacement, QString(), style, color, cells);
        const std::optional<Glyph> drawn = render(raster, cp, QString::fromUcs4(&cp, 1), style, color, cells);
        return drawn ? keep(Key{QString(), key}, *drawn) : m_none;
    }
    Key key{cluster, bits};
    if (auto it = m_clusters.constFind(key); it != m_clusters.constEnd())
        return *it;
    // Marks on a base no face has go with it.
    const char32_t base = cluster.size() > 1 && cluster.at(0).isHighSurrogate()
                              ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                              : cluster.at(0).unicode();
    if (!drawable(base))
        return glyph(raster, kReplacement, QString(), style, color, cells);
    const std::optional<Glyph> drawn = render(raster, 0, cluster, style, color, cells);
    return drawn ? keep(key, *drawn) : m_none;
}

const GlyphCache::Glyph& GlyphCache::keep(const Key& key, const Glyph& glyph)
{
    const qsizetype bytes = glyph.image.sizeInBytes() + key.cluster.size() * qsizetype(sizeof(QChar)) + kOverhead;
    // The newest one stays even alone over the bound: it is about to be drawn.
    while (!m_order.empty() && m_bytes + bytes > m_maxBytes) {
        const Kept& gone = m_order.front();
        if (gone.key.cluster.isEmpty())
            m_single.remove(gone.key.bits);
        else
            m_clusters.remove(gone.key);
        m_bytes -= gone.bytes;
        m_order.pop_front();
    }
    m_bytes += bytes;
    m_order.push_back(Kept{key, bytes});
    if (key.cluster.isEmpty())
        return *m_single.insert(key.bits, glyph);
    return *m_clusters.insert(key, glyph);
}

std::optional<GlyphCache::Glyph> GlyphCache::render(const GlyphRasterizer& raster, char32_t cp, const QString& text,
                                                    uint8_t style, QRgb color, int cells)
{
    const bool single = cp != 0;
    GlyphCoverageCache* coverage = single ? m_coverage : nullptr;
    Glyph g;
    if (coverage && coverage->find(raster, cp, style, cells, color, &g.image, &g.offset))
        return g;
    // Printable ASCII is the text face's own.
    ColourGlyphCache* colours = single && cp < 0x7f ? nullptr : m_colours;
    if (colours)
        if (const ColourGlyphCache::Picture* kept = colours->find(raster, text, style, cells))
            return Glyph{kept->image, kept->offset};
    if (!m_budget.take())
        return std::nullopt;
    g.image = raster.rasterize(text, style, color, cells, &g.offset);
    if (coverage && coverage->offer(raster, cp, style, cells, g.image, g.offset, color))
        return g;
    if (colours)
        if (const ColourGlyphCache::Picture* kept =
                colours->offer(raster, text, style, cells, g.image, g.offset, color))
            return Glyph{kept->image, kept->offset};
    return g;
}
