#pragma once
// What the classic renderer draws: the visible rows copied from the terminal under its lock, with
// colours already resolved, so painting never touches the terminal.
#include "vt/grid/Cell.h"
#include "vt/screen/Terminal.h"

#include <QColor>
#include <QString>
#include <vector>

struct SnapshotCell {
    char32_t cp = 0;      // 0 draws nothing
    QRgb fg = 0;          // resolved ink (inverse, dim and reverse video applied)
    QRgb bg = 0;          // resolved background
    QRgb underline = 0;   // underline colour
    uint16_t attrs = 0;   // vt::Attr bits
    uint16_t cluster = 0; // 1-based index into SnapshotRow::clusters (combining marks); 0 = none
    bool bgIsDefault = true;
    bool selected = false;
    bool link = false; // part of an OSC 8 hyperlink
};

struct SnapshotRow {
    vt::AbsRow row;
    std::vector<SnapshotCell> cells;
    std::vector<QString> clusters; // base character plus marks, for cells that have marks
};

struct ScreenSnapshot {
    int columns = 0;
    std::vector<SnapshotRow> rows; // the rows on view, top to bottom
    QRgb background = 0;           // default background (after reverse video)
    QRgb foreground = 0;
    QRgb cursorColor = 0;

    // The cursor, when it is on view: the row index into `rows`, or -1.
    int cursorRow = -1;
    int cursorColumn = 0;
    bool cursorVisible = true;
    vt::CursorShape cursorShape = vt::CursorShape::Block;
    bool cursorBlinking = true;
};
