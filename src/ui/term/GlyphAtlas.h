#pragma once
// The GPU renderer's glyph store: one RGBA image, uploaded as one texture, holding every glyph,
// box-drawing character, underline pattern and preedit text drawn so far. Everything is rasterised
// with QPainter by the classic renderer's own code, so both renderers draw the same pixels.
//
//   +----------------------------------------------+  width: fixed
//   | shelf 0: ! " # $ % & ' ( ) ... (ASCII first) |  every shelf is one cell high
//   | shelf 1: ...  漢  😀  ┼  ~~~~                |
//   | shelf 2: ...                                  |
//   |   (free)                                      |  height: doubles when full, up to the
//   +----------------------------------------------+  texture limit; then everything starts over
//
// Monochrome pictures are kept as coverage (white with alpha) and tinted when drawn; colour pictures
// (emoji) are kept as they are.
#include <QHash>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class ClassicRenderer;

class GlyphAtlas {
public:
    enum Mode : uint8_t { Solid = 0, Tinted = 1, Colour = 2 };

    // A picture in the atlas, in device pixels; it is drawn at the cell's top-left plus (dx, dy).
    // An entry of width 0 draws nothing.
    struct Entry {
        uint16_t u = 0, v = 0, w = 0, h = 0;
        int16_t dx = 0, dy = 0;
        Mode mode = Tinted;
    };

    // Rows of the image to send to the texture: all of it when `resized`, else [firstRow, lastRow].
    struct Upload {
        bool resized = false;
        int firstRow = -1;
        int lastRow = -1;
        bool empty() const { return !resized && firstRow < 0; }
    };

    static constexpr int kWidth = 2048;
    static constexpr int kInitialHeight = 256;
    static constexpr int kMaxHeight = 4096;

    explicit GlyphAtlas(const ClassicRenderer& renderer);

    // Follows the renderer's font, cell size and pixel ratio; `maxTextureSize` bounds the image.
    // True when everything was dropped (a new font or size): entries taken before are stale.
    bool configure(int maxTextureSize);

    Entry text(char32_t cp, const QString& cluster, uint8_t style, int cells);
    Entry box(char32_t cp);
    Entry underline(int style, int cells);
    Entry preedit(const QString& text);

    // Raised whenever entries taken before become stale (a new font, or a full atlas that started
    // over); whoever keeps entries must take them again.
    uint32_t generation() const { return m_generation; }
    qsizetype entryCount() const { return qsizetype(m_entries.size()); }
    const QImage& image() const { return m_image; }
    Upload takeUpload();

private:
    enum Kind : uint8_t { Text = 0, Box = 1, Underline = 2, Preedit = 3 };
    struct Key {
        QString text;
        quint32 bits = 0; // kind, style, cells
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.text, k.bits); }

    Entry find(const Key& key);
    QImage rasterize(const Key& key, QPoint* offset) const;
    std::optional<Entry> place(const QImage& picture, QPoint offset, bool allowColour);
    void clear();
    void markRows(int first, int last);

    const ClassicRenderer& m_renderer;
    QImage m_image;
    int m_maxHeight = kMaxHeight;
    int m_shelfHeight = 1;
    int m_x = 0, m_y = 0; // next free spot
    uint32_t m_generation = 0;
    Upload m_upload{true, -1, -1};
    std::vector<Entry> m_entries;
    QHash<Key, int> m_index;
    std::array<int, 4 * 96> m_ascii{}; // style x (cp - 0x20) -> entry index + 1, for single cells

    // What the entries were made for.
    QString m_fontKey;
    int m_cellWidth = 0, m_cellHeight = 0;
    qreal m_dpr = 0;
};
