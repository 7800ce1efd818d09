#pragma once
// Pre-rendered glyphs for the classic renderer, one pixmap per grapheme, style and colour, so a frame
// is mostly pixmap blits. Printable ASCII is keyed by a single integer (no string is built for it).
//
// Colour glyphs (emoji) look the same in every ink, and decoding one from its font is dear (a PNG
// per glyph in Noto Color Emoji): their pictures are kept once more in a ColourGlyphCache that every
// view and atlas of the program shares, so each is rasterised once per font, size and scale. Inked
// glyphs of one code point are kept once more as coverage in a GlyphCoverageCache, shared the same
// way: a glyph the font has drawn once is inked again in any colour, in any view, without the font.
#include "ui/render/GlyphBudget.h"
#include "ui/render/InstalledFaces.h"
#include "vt/grid/Cell.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <deque>
#include <list>
#include <memory>
#include <optional>

class GlyphRasterizer;

// Pictures, least recently used first out once they take more than a set number of bytes.
template <typename Key, typename Picture> class PictureLru {
public:
    explicit PictureLru(qsizetype maxBytes) : m_maxBytes(maxBytes) {}

    const Picture* find(const Key& key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, *it);
        return &m_order.front().picture;
    }
    // The newest one stays even alone over the bound: it is about to be drawn.
    const Picture* insert(const Key& key, Picture picture, qsizetype bytes)
    {
        if (const Picture* kept = find(key))
            return kept;
        m_order.push_front(Kept{key, std::move(picture), bytes});
        m_index.insert(key, m_order.begin());
        m_bytes += bytes;
        while (m_bytes > m_maxBytes && m_order.size() > 1) {
            m_bytes -= m_order.back().bytes;
            m_index.remove(m_order.back().key);
            m_order.pop_back();
        }
        return &m_order.front().picture;
    }

    qsizetype count() const { return qsizetype(m_order.size()); }
    qsizetype bytes() const { return m_bytes; }
    qsizetype maxBytes() const { return m_maxBytes; }

private:
    struct Kept {
        Key key;
        Picture picture;
        qsizetype bytes = 0;
    };
    qsizetype m_maxBytes;
    qsizetype m_bytes = 0;
    std::list<Kept> m_order; // most recently used first
    QHash<Key, typename std::list<Kept>::iterator> m_index;
};

// The pictures of colour glyphs, for every renderer of every view, least recently used first out
// once they take more than a set number of bytes. Main thread only.
class ColourGlyphCache {
public:
    // The picture of a colour glyph: draw `image` at the cell's top-left plus `offset` (logical pixels).
    struct Picture {
        QImage image;
        QPoint offset;
    };

    static constexpr qsizetype kDefaultMaxBytes = 8 << 20;
    explicit ColourGlyphCache(qsizetype maxBytes = kDefaultMaxBytes) : m_kept(maxBytes) {}

    // The colour picture of `text` as `raster` draws it, if one is kept.
    const Picture* find(const GlyphRasterizer& raster, const QString& text, uint8_t style, int cells);
    // Offers what `raster` drew for `text` in `ink`. It is kept when it is a colour glyph: some pixel
    // is not the ink, and drawing it in another ink gives the same picture.
    const Picture* offer(const GlyphRasterizer& raster, const QString& text, uint8_t style, int cells,
                         const QImage& picture, QPoint offset, QRgb ink);

    qsizetype count() const { return m_kept.count(); }
    qsizetype bytes() const { return m_kept.bytes(); }
    qsizetype maxBytes() const { return m_kept.maxBytes(); }

private:
    struct Key {
        QString font; // GlyphRasterizer::key()
        QString text;
        quint32 bits = 0; // style, cells
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.font, k.text, k.bits); }

    PictureLru<Key, Picture> m_kept;
};

// How much of each pixel the glyph of one code point covers, for every view of the program, least
// recently used first out past a set number of bytes. Inking a coverage gives, bit for bit, what the
// font draws in that ink: only glyphs for which that was seen to hold are kept. Main thread only.
class GlyphCoverageCache {
public:
    // Room for every CJK ideograph of a 12 pt face at scale 1, about 550 bytes each.
    static constexpr qsizetype kDefaultMaxBytes = 16 << 20;
    explicit GlyphCoverageCache(qsizetype maxBytes = kDefaultMaxBytes) : m_kept(maxBytes) {}

    // `cp` in `style` over `cells` cells as `raster` draws it inked `ink`, when its coverage is kept:
    // the picture (null when the glyph inks nothing) and where it goes from the cell's top-left.
    bool find(const GlyphRasterizer& raster, char32_t cp, uint8_t style, int cells, QRgb ink, QImage* picture,
              QPoint* offset);
    // Offers what `raster` drew for `cp` inked `ink`; its coverage is kept when inking it gives the
    // same picture. True when kept.
    bool offer(const GlyphRasterizer& raster, char32_t cp, uint8_t style, int cells, const QImage& picture,
               QPoint offset, QRgb ink);

    // Each pixel of `coverage` (Format_Alpha8) inked `ink` as the raster paint engine blends text
    // over nothing: every channel times the coverage, rounded as it rounds.
    static QImage inked(const QImage& coverage, QRgb ink);

    qsizetype count() const { return m_kept.count(); }
    qsizetype bytes() const { return m_kept.bytes(); }
    qsizetype maxBytes() const { return m_kept.maxBytes(); }

private:
    struct Key {
        QString font;     // GlyphRasterizer::key()
        quint64 bits = 0; // code point, style, cells
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.font, k.bits); }
    struct Coverage {
        QImage alpha; // null when the glyph inks nothing
        QPoint offset;
    };

    PictureLru<Key, Coverage> m_kept;
};

class GlyphCache {
public:
    // Font variants the cache renders.
    enum Style : uint8_t { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
    // The face a cell's attributes ask for.
    static uint8_t styleOf(uint16_t attrs)
    {
        return uint8_t(((attrs & vt::Attr::Bold) ? Bold : Regular) | ((attrs & vt::Attr::Italic) ? Italic : Regular));
    }

    // A cached glyph: draw `image` at the cell's top-left corner plus `offset` (logical pixels).
    struct Glyph {
        QImage image;
        QPoint offset;
        bool isNull() const { return image.isNull(); }
    };

    // Colour glyphs come from and go to `colours`, coverage of inked ones from and to `coverage`, when
    // given; which code points some face draws is asked of `faces` (the program's), else of the
    // cache's own. All must outlive the cache.
    explicit GlyphCache(ColourGlyphCache* colours = nullptr, GlyphCoverageCache* coverage = nullptr,
                        qsizetype maxBytes = kMaxBytes, InstalledFaces* faces = nullptr);

    // Clears the cache when `raster` draws differently from before (another font, size or scale).
    void configure(const GlyphRasterizer& raster);

    // The glyph for one cell's text (a grapheme cluster) spanning `cells` cells (1 or 2), as `raster`
    // (the one configure() was last given) draws it. Past the frame's budget, a glyph the cache would
    // have to draw from the font comes back null and is counted in deferred().
    const Glyph& glyph(const GlyphRasterizer& raster, char32_t cp, const QString& cluster, uint8_t style, QRgb color,
                       int cells);

    qsizetype size() const { return m_single.size() + m_clusters.size(); }
    // What the kept glyphs take: their pixels and what keeping each costs besides.
    qsizetype bytes() const { return m_bytes; }
    qsizetype maxBytes() const { return m_maxBytes; }
    // Forgets every picture (a view out of sight); the font and metrics stay.
    void release();

    // Whether some installed face draws `cp`; one no face draws is drawn as U+FFFD.
    bool drawable(char32_t cp);
    // How many times the installed faces' character sets were read.
    qsizetype fontLookups() const { return m_faces->reads(); }

    static constexpr char32_t kReplacement = 0xFFFD;

    // From now on at most `glyphs` glyphs are drawn from the font, none begun `nanoseconds` after this
    // call (see GlyphBudget); a negative number of glyphs lifts the bound.
    void limitNewGlyphs(int glyphs, qint64 nanoseconds = GlyphBudget::kFrameNs) { m_budget.limit(glyphs, nanoseconds); }
    // Glyphs asked for since limitNewGlyphs() that were not drawn for lack of budget.
    int deferred() const { return m_budget.deferred(); }

    // The cache grows with the glyphs a view shows, up to this many bytes; beyond, the glyphs kept
    // longest make room for the next. Room for every CJK ideograph of a 12 pt face at scale 1 in one
    // ink: a page of mixed scripts keeps hitting, only a flood of 24-bit colours keeps missing.
    static constexpr qsizetype kMaxBytes = 64 << 20;
    // What a kept glyph costs besides its pixels: its image's header and the index's entries.
    static constexpr qsizetype kOverhead = 256;

private:
    // Glyphs of one code point are keyed by a number: no string is built to find them.
    struct Key {
        QString cluster;  // empty for one code point
        quint64 bits = 0; // code point, style, cells, colour
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.cluster, k.bits); }

    struct Kept {
        Key key;
        qsizetype bytes = 0;
    };

    // `cp` is the text's one code point, or 0 for a cluster. Nothing when the budget is spent.
    std::optional<Glyph> render(const GlyphRasterizer& raster, char32_t cp, const QString& text, uint8_t style,
                                QRgb color, int cells);
    // Keeps `glyph` under `key`, after dropping the glyphs kept longest that leave no room for it.
    const Glyph& keep(const Key& key, const Glyph& glyph);

    ColourGlyphCache* m_colours = nullptr;
    GlyphCoverageCache* m_coverage = nullptr;
    qsizetype m_maxBytes = kMaxBytes;
    QString m_rasterKey;
    QHash<quint64, Glyph> m_single;
    QHash<Key, Glyph> m_clusters;
    std::deque<Kept> m_order; // in the order they came
    qsizetype m_bytes = 0;
    std::unique_ptr<InstalledFaces> m_ownFaces; // when none was handed in
    InstalledFaces* m_faces = nullptr;
    GlyphBudget m_budget;
    const Glyph m_none; // what a deferred glyph draws
};
