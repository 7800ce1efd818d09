/*
 * Rasterises text, box-drawing characters, underlines and preedit strings the first time they are
 * asked for, and packs the pictures in shelves into one growing image. The four public calls turn
 * their arguments into a Key for find(), unless the ASCII table answers first; find() returns the
 * indexed entry or runs rasterize() and then place(). When place() finds no room, find() calls
 * clear() and places again, and the raised generation makes older entries stale. Placing, growing
 * and clearing each advance m_version, from which changesSince() works out what a texture still
 * lacks.
 */
#include "ui/render/GlyphAtlas.h"

#include "ui/render/BoxDrawing.h"
#include "ui/render/GlyphCache.h"
#include "ui/render/GlyphRasterizer.h"
#include "ui/render/InstalledFaces.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace {

constexpr int kGap = 1; // between pictures, so no sample ever reaches a neighbour

// The pen of text rasterised for the atlas: monochrome glyphs come out in pure red, so any green or
// blue in the picture means a colour glyph that ignored the pen.
constexpr QRgb kProbeInk = 0xffff0000;

// Stops at the first pixel with green or blue in it. This tells colour from ink only for pictures
// drawn in kProbeInk: anything drawn in white would count as colour.
bool hasColour(const QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qGreen(line[x]) != 0 || qBlue(line[x]) != 0)
                return true;
    }
    return false;
}

} // namespace

GlyphAtlas::GlyphAtlas(const QFont& font, qreal dpr, int maxTextureSize, ColourGlyphCache* colours,
                       InstalledFaces* faces)
    : m_raster(std::make_unique<GlyphRasterizer>()), m_colours(colours),
      m_ownFaces(faces ? nullptr : std::make_unique<InstalledFaces>()), m_faces(faces ? faces : m_ownFaces.get()),
      m_dpr(dpr)
{
    // Must come before the shelf height is worked out, since the cell metrics follow from the
    // font.
    m_raster->setFont(font, dpr);
    m_maxHeight = std::clamp(maxTextureSize, kInitialHeight, kMaxHeight);
    m_shelfHeight = std::max(1, int(std::ceil(m_raster->metrics().cellHeight * dpr)));
    m_image =
        QImage(std::min(kWidth, std::max(maxTextureSize, 256)), kInitialHeight, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds uninitialised pixels.
    m_image.fill(Qt::transparent);
    clear();
    // The printable ASCII of the regular face: most of any screen, ready before the first frame.
    for (char32_t cp = 0x21; cp < 0x7f; ++cp)
        text(cp, QString(), 0, 1);
}

// Defined here because the header only forward-declares GlyphRasterizer and InstalledFaces, and
// unique_ptr needs the complete types to delete them.
GlyphAtlas::~GlyphAtlas() = default;

// Forgets every placement but keeps the image at its present size. Setting m_wholeVersion to the
// newest version makes the next changesSince() of each texture ask for the whole image.
void GlyphAtlas::clear()
{
    m_entries.clear();
    m_index.clear();
    m_ascii.fill(0);
    m_x = 0;
    m_y = 0;
    ++m_generation;
    m_wholeVersion = ++m_version;
    m_shelfVersion.clear();
}

GlyphAtlas::Entry GlyphAtlas::text(char32_t cp, const QString& cluster, uint8_t style, int cells)
{
    style &= 3;
    if (cluster.isEmpty() && cells == 1 && cp > 0x20 && cp < 0x7f) {
        // For example 'A' (0x41) in style 1 takes slot 1 * 96 + 33 = 129. A slot of 0 means not
        // placed yet, hence the index + 1.
        const size_t slot = size_t(style * 96 + int(cp - 0x20));
        if (m_ascii[slot] > 0)
            return m_entries[size_t(m_ascii[slot] - 1)];
        const Key key{QString(QChar(char16_t(cp))), quint32(Text) | quint32(style) << 4 | 1u << 8};
        const Entry e = find(key);
        // A glyph the budget refused is not in the index, so the slot becomes -1 + 1 = 0 and the
        // next call asks again.
        m_ascii[slot] = m_index.value(key, -1) + 1; // after find(), which may have started over
        return e;
    }
    // Marks on a base no face has go with it.
    const char32_t base = cluster.isEmpty() ? cp
                          : cluster.size() > 1 && cluster.at(0).isHighSurrogate()
                              ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
                              : cluster.at(0).unicode();
    // The call repeats at most once, because kReplacement itself passes this test. All missing
    // code points of one style and width thus share a single entry.
    if (base >= 0x7f && base != GlyphCache::kReplacement && !m_faces->has(base))
        return text(GlyphCache::kReplacement, QString(), style, cells);
    return find(Key{cluster.isEmpty() ? QString::fromUcs4(&cp, 1) : cluster,
                    quint32(Text) | quint32(style) << 4 | quint32(cells) << 8});
}

GlyphAtlas::Entry GlyphAtlas::box(char32_t cp)
{
    return find(Key{QString::fromUcs4(&cp, 1), quint32(Box) | 1u << 8});
}

GlyphAtlas::Entry GlyphAtlas::underline(int style, int cells)
{
    return find(Key{QString(), quint32(Underline) | quint32(style & 7) << 4 | quint32(cells) << 8});
}

GlyphAtlas::Entry GlyphAtlas::preedit(const QString& text)
{
    return find(Key{text, quint32(Preedit)});
}

GlyphAtlas::Entry GlyphAtlas::find(const Key& key)
{
    if (auto it = m_index.constFind(key); it != m_index.constEnd())
        return m_entries[size_t(*it)];
    // Only text spends the budget. The refusal is not indexed, so a later frame can still draw the
    // glyph.
    if ((key.bits & 0xf) == Text && !m_budget.take())
        return Entry{};
    QPoint offset;
    const QImage picture = rasterize(key, &offset);
    std::optional<Entry> e = place(picture, offset, (key.bits & 0xf) == Text);
    if (!e) {
        // Full at the largest size: start over. Entries handed out before are stale now, which the
        // new generation tells their holders.
        clear();
        // The shelves are empty now, so this fails only if a single shelf is taller than the
        // largest height allowed.
        e = place(picture, offset, (key.bits & 0xf) == Text);
    }
    // Empty entries are indexed too, so a blank picture is rasterised once and not on each
    // request. The index is read from m_entries after any clear(), which restarts it at 0.
    const Entry entry = e.value_or(Entry{});
    m_index.insert(key, int(m_entries.size()));
    m_entries.push_back(entry);
    return entry;
}

// Returns the picture with its offset from the cell's top-left in device pixels. Text is drawn in
// kProbeInk, the other kinds in white, which is why only text may be tested for colour.
QImage GlyphAtlas::rasterize(const Key& key, QPoint* offset) const
{
    const GlyphRasterizer& raster = *m_raster;
    const CellMetrics& m = raster.metrics();
    const int kind = int(key.bits & 0xf);
    const int style = int(key.bits >> 4 & 0xf);
    const int cells = std::max(1, int(key.bits >> 8 & 0xff));
    *offset = QPoint();
    if (kind == Text) {
        QImage picture;
        const ColourGlyphCache::Picture* kept =
            m_colours ? m_colours->find(raster, key.text, uint8_t(style), cells) : nullptr;
        if (kept) {
            picture = kept->image;
            *offset = kept->offset;
        } else {
            // The rasteriser's offset is in logical pixels, like the one kept with a shared
            // picture; both are scaled by m_dpr below.
            picture = raster.rasterize(key.text, uint8_t(style), kProbeInk, cells, offset);
            if (m_colours && hasColour(picture))
                m_colours->offer(raster, key.text, uint8_t(style), cells, picture, *offset, kProbeInk);
        }
        *offset = QPoint(int(std::lround(offset->x() * m_dpr)), int(std::lround(offset->y() * m_dpr)));
        return picture;
    }
    // Antialiased curls and diagonals reach a little past their cells: room on both sides.
    const int pad = kind == Preedit ? 0 : m.cellWidth;
    // With cells 10 wide, an underline over two cells gets 2 * 10 + 2 * 10 = 40 logical pixels, or
    // 60 device pixels at a ratio of 1.5, and an x offset of -15.
    int logicalWidth = cells * m.cellWidth + 2 * pad;
    if (kind == Preedit)
        logicalWidth = std::max(1, int(std::ceil(QFontMetricsF(raster.font()).horizontalAdvance(key.text))));
    QImage picture(int(std::ceil(logicalWidth * m_dpr)), m_shelfHeight, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter work in logical coordinates while the image has device pixels.
    picture.setDevicePixelRatio(m_dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    switch (kind) {
    case Box:
        BoxDrawing::draw(p, QRect(pad, 0, m.cellWidth, m.cellHeight), m_dpr, key.text.toUcs4().value(0), Qt::white);
        *offset = QPoint(-int(std::lround(pad * m_dpr)), 0);
        break;
    case Underline:
        raster.paintUnderline(p, style, pad, 0, cells, Qt::white);
        *offset = QPoint(-int(std::lround(pad * m_dpr)), 0);
        break;
    default:
        p.setFont(raster.font());
        p.setPen(Qt::white);
        p.drawText(QPointF(0, m.baseline), key.text);
        break;
    }
    // The painter has to let go of the image before it is returned.
    p.end();
    return picture;
}

// Returns nullopt only when the image is full and cannot grow. The free spot may already have
// moved to a new shelf by then, so the caller must clear() before trying again.
std::optional<GlyphAtlas::Entry> GlyphAtlas::place(const QImage& source, QPoint offset, bool allowColour)
{
    if (source.isNull())
        return Entry{};
    QImage picture = source.format() == QImage::Format_ARGB32_Premultiplied
                         ? source
                         : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only the inked part is kept: the room left around glyphs for overhangs would otherwise be
    // drawn (as nothing) by every quad, three cells wide for each one-cell glyph.
    const QRect ink = GlyphRasterizer::inkBounds(picture, picture.rect());
    if (ink.isEmpty())
        return Entry{};
    picture = picture.copy(ink);
    // Cropping moves the picture's origin: an offset of -15 with ink starting at column 17 becomes
    // dx = 2.
    offset += ink.topLeft();
    // Whatever is wider than the image, such as a very long preedit text, or taller than a shelf
    // is cut off.
    const int w = std::min(picture.width(), m_image.width());
    const int h = std::min(picture.height(), m_shelfHeight);
    // In an image 2048 wide, a picture of 12 at x = 2040 would end at 2052, so it opens the next
    // shelf. With shelves 20 high, these start at rows 0, 21, 42 and so on.
    if (m_x + w > m_image.width()) {
        m_x = 0;
        m_y += m_shelfHeight + kGap;
    }
    if (m_y + m_shelfHeight > m_image.height()) {
        int height = m_image.height();
        // Only whole doublings count: under a limit of 3000 the height stops at 2048.
        while (m_y + m_shelfHeight > height && height * 2 <= m_maxHeight)
            height *= 2;
        if (m_y + m_shelfHeight > height)
            return std::nullopt;
        QImage grown(m_image.width(), height, m_image.format());
        grown.fill(Qt::transparent);
        // Width and format are unchanged, so the rows have the same stride and one copy moves them
        // all. Entries keep their positions, and the generation need not rise.
        std::memcpy(grown.bits(), m_image.constBits(), size_t(m_image.sizeInBytes()));
        m_image = std::move(grown);
        m_wholeVersion = ++m_version;
    }

    // Box, underline and preedit pictures are white, which hasColour() would mistake for colour.
    const bool colour = allowColour && hasColour(picture);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uchar* dst = m_image.scanLine(m_y + y) + size_t(m_x) * 4;
        for (int x = 0; x < w; ++x, dst += 4) {
            const QRgb px = src[x];
            const uchar a = uchar(qAlpha(px));
            if (colour) {
                dst[0] = uchar(qRed(px));
                dst[1] = uchar(qGreen(px));
                dst[2] = uchar(qBlue(px));
            } else {
                // The probe's red is dropped here; coverage in all four channels is premultiplied
                // white, ready to be tinted.
                dst[0] = dst[1] = dst[2] = a;
            }
            dst[3] = a;
        }
    }
    Entry e;
    e.u = uint16_t(m_x);
    e.v = uint16_t(m_y);
    e.w = uint16_t(w);
    e.h = uint16_t(h);
    e.dx = int16_t(offset.x());
    e.dy = int16_t(offset.y());
    e.mode = colour ? Colour : Tinted;
    changedShelfAt(m_y);
    m_x += w + kGap;
    return e;
}

// Shelf numbers come from the row: with shelves 20 high, y = 42 gives 42 / 21 = 2. Shelves added
// by the resize start at version 0, which no texture counts as a change.
void GlyphAtlas::changedShelfAt(int y)
{
    const size_t shelf = size_t(y / (m_shelfHeight + kGap));
    if (m_shelfVersion.size() <= shelf)
        m_shelfVersion.resize(shelf + 1, 0);
    m_shelfVersion[shelf] = ++m_version;
}

GlyphAtlas::Upload GlyphAtlas::changesSince(uint64_t& seen) const
{
    Upload up;
    // A mark of 0 always lands here, since m_wholeVersion starts above it.
    if (seen < m_wholeVersion) {
        up.resized = true;
    } else {
        for (size_t shelf = 0; shelf < m_shelfVersion.size(); ++shelf) {
            if (m_shelfVersion[shelf] <= seen)
                continue;
            const int top = int(shelf) * (m_shelfHeight + kGap);
            const int bottom = std::min(top + m_shelfHeight, m_image.height()) - 1;
            // The result is one span from the first changed shelf to the last, including unchanged
            // ones between. If shelves 1 and 3 changed, at 20 rows each, rows 21 to 82 are sent.
            up.firstRow = up.firstRow < 0 ? top : up.firstRow;
            up.lastRow = bottom;
        }
    }
    // The mark moves on at once, so the caller must send the returned rows; they are not reported
    // to it again.
    seen = m_version;
    return up;
}
