#pragma once
// The QPainter renderer: draws rows of a ScreenSnapshot cell by cell from a glyph cache, with box
// drawing as geometry, text decorations, the selection, the cursor and the input method's preedit.
#include "ui/term/GlyphCache.h"
#include "ui/term/ScreenSnapshot.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;

class ClassicRenderer {
public:
    struct Metrics {
        int cellWidth = 8;
        int cellHeight = 16;
        int baseline = 12;   // from the cell's top
        int underlineY = 14; // top of a single underline, from the cell's top
        int strikeY = 8;
        int lineWidth = 1;
    };

    // What the view adds on top of the snapshot.
    struct Overlay {
        QColor selection; // drawn over selected cells (its alpha is honoured)
        bool focused = false;
        bool cursorOn = true; // false in the off phase of a blinking cursor
        QString preedit;      // input method text being composed, drawn at the cursor
        int linkRow = -1;     // a hovered link: row index and columns [linkFrom, linkTo]
        int linkFrom = 0;
        int linkTo = -1;
    };

    // Fixes the font; the metrics come from it (cells are whole logical pixels).
    void setFont(const QFont& font, qreal dpr);
    const Metrics& metrics() const { return m_metrics; }
    const QFont& font() const { return m_font; }

    // Paints rows [first, last] of `snap` into the area whose top-left is `origin`; `width` is the
    // width of the text area (the part right of the last column gets the background too).
    void paintRows(QPainter& p, const ScreenSnapshot& snap, int first, int last, int width, const Overlay& overlay);

    GlyphCache& glyphs() { return m_glyphs; }
    const GlyphCache& glyphs() const { return m_glyphs; }
    qreal devicePixelRatio() const { return m_dpr; }

    // One underline of `style` (a vt::UnderlineStyle) under `cells` cells whose top-left is (x, y).
    void paintUnderline(QPainter& p, int style, int x, int y, int cells, const QColor& color) const;

private:
    void paintRow(QPainter& p, const ScreenSnapshot& snap, int index, int width, const Overlay& overlay);
    void paintGlyph(QPainter& p, const SnapshotRow& row, const SnapshotCell& c, QRgb ink, int x, int y);
    void paintDecorations(QPainter& p, const SnapshotCell& c, int x, int y, int cells);
    void paintCursor(QPainter& p, const ScreenSnapshot& snap, const Overlay& overlay);
    void paintPreedit(QPainter& p, const ScreenSnapshot& snap, const Overlay& overlay);

    QFont m_font;
    qreal m_dpr = 1;
    Metrics m_metrics;
    GlyphCache m_glyphs;
};
