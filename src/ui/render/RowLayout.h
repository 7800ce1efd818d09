#pragma once
// Where everything on a row of a ScreenSnapshot goes, worked out once for both renderers: background
// runs, selection runs, glyphs, decorations (underline styles, strike, overline), and, in the overlay,
// the hovered link's underline, the cursor and the input method's preedit. The classic renderer paints
// the list with QPainter and the GPU renderer turns it into quads, so the two agree by construction.
//
// Order matters and is the painting order: backgrounds, then the selection over them, then each cell's
// glyph and its decorations, so a glyph that overhangs its cell is never erased by a neighbour.
#include "ui/render/ScreenSnapshot.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

// The cell box of the font, in whole logical pixels.
struct CellMetrics {
    int cellWidth = 8;
    int cellHeight = 16;
    int baseline = 12;   // from the cell's top
    int underlineY = 14; // top of a single underline, from the cell's top
    int strikeY = 8;
    int lineWidth = 1;
};

// What the view adds on top of the snapshot.
struct ViewOverlay {
    QColor selection; // drawn over selected cells (its alpha is honoured)
    bool focused = false;
    bool cursorOn = true; // false in the off phase of a blinking cursor
    QString preedit;      // input method text being composed, drawn at the cursor
    // A hovered link: from column linkFrom of row index linkRow to column linkTo of row linkLastRow (the
    // rows between whole); a linkLastRow before linkRow means the link's one row.
    int linkRow = -1;
    int linkFrom = 0;
    int linkLastRow = -1;
    int linkTo = -1;
    // Lines of the window's scanline layer that fall on the area, for a surface no widget can be drawn
    // over (the GPU one): a line of `scanline` one pixel high and `scanlineArea` wide every
    // `scanlinePitch` pixels from `scanlineFirst`. None while the colour is transparent or the pitch 0.
    QColor scanline;
    int scanlinePitch = 0;
    int scanlineFirst = 0;
    QSize scanlineArea;
};

// One thing to draw, in logical pixels from the top-left of the text area.
struct DrawOp {
    enum Kind : uint8_t {
        Fill,      // the rectangle in `color` (alpha honoured)
        Glyph,     // the cell's character (`cp`, `cluster` of the row, `style`, `cells` wide) inked `color`
        Underline, // an underline of `style` (a vt::UnderlineStyle) under `cells` cells in `color`
        Frame,     // a one-pixel outline inside the rectangle (the unfocused cursor)
        Preedit,   // the overlay's preedit text, its baseline at the cell's
    };
    Kind kind = Fill;
    uint8_t style = 0;
    uint8_t cells = 1;
    uint16_t cluster = 0; // 1-based index into the clusters of row `row`; 0 = none
    char32_t cp = 0;
    int row = 0; // the snapshot row the op belongs to
    int x = 0, y = 0, w = 0, h = 0;
    QRgb color = 0; // ARGB
};

namespace RowLayout {

// The ops of row `index` of `snap`, replacing what `out` held. The default background is left out:
// each renderer clears to it in its own way.
void row(const ScreenSnapshot& snap, int index, const CellMetrics& m, const QColor& selection,
         std::vector<DrawOp>& out);

// The ops drawn over every row: the hovered link's underline, then the preedit or the cursor.
// `preeditWidth` is the preedit's width in the font, in logical pixels.
void overlay(const ScreenSnapshot& snap, const ViewOverlay& overlay, const CellMetrics& m, int preeditWidth,
             std::vector<DrawOp>& out);

// The text of a Glyph op with marks (its base character and marks); empty for a character alone.
QString clusterText(const ScreenSnapshot& snap, const DrawOp& op);

} // namespace RowLayout
