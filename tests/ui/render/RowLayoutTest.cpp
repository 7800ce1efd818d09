/*
 * Checks the list of draw operations that RowLayout produces for one snapshot row and for the
 * cursor or preedit overlay, without painting a pixel. The helpers build a one-row snapshot from
 * hand-made cells and fixed metrics, so the expected coordinates follow from arithmetic on a 10 by
 * 20 cell. The tests pass the snapshot and an operation vector to RowLayout, then inspect order,
 * position, size and colour, by index or filtered by kind.
 */
#include "ui/render/RowLayout.h"

#include <array>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kDefaultBg = 0xff000000;
constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kInk = 0xffe0e0e0;

// Width, height and the two line offsets all differ, so a mixed-up axis or metric shows as a wrong
// number: column 3 starts at x = 30, the strike lies at y = 9.
CellMetrics metrics()
{
    CellMetrics m;
    m.cellWidth = 10;
    m.cellHeight = 20;
    m.underlineY = 17;
    m.strikeY = 9;
    return m;
}

SnapshotCell cell(char32_t cp, QRgb bg = kDefaultBg, uint16_t attrs = 0)
{
    SnapshotCell c;
    c.cp = cp;
    c.fg = kInk;
    c.bg = bg;
    c.underline = kInk;
    c.attrs = attrs;
    // Derived from the colour, so a cell made with kDefaultBg counts as having no background of
    // its own.
    c.bgIsDefault = bg == kDefaultBg;
    return c;
}

// columns is the number of cells, so a wide character has to be passed as two cells, the second
// one a Spacer.
ScreenSnapshot snapshotOf(std::vector<SnapshotCell> cells)
{
    ScreenSnapshot snap;
    snap.columns = int(cells.size());
    snap.background = kDefaultBg;
    snap.foreground = kInk;
    snap.cursorColor = 0xff00ff00;
    snap.rows.push_back(SnapshotRow{vt::AbsRow(0), std::move(cells), {}});
    return snap;
}

std::vector<DrawOp> ofKind(const std::vector<DrawOp>& ops, DrawOp::Kind kind)
{
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

} // namespace

TEST(RowLayout, MergesBackgroundRunsAndPutsTheSelectionOverThemBeforeAnyGlyph)
{
    ScreenSnapshot snap = snapshotOf({cell('a', kRed), cell('b', kRed), cell('c'), cell('d', kRed)});
    // The selection covers c on the default background and d on red, so its run from 20 to 40
    // crosses a change of background and must still be one operation.
    snap.rows[0].cells[2].selected = snap.rows[0].cells[3].selected = true;
    std::vector<DrawOp> ops;
    RowLayout::row(snap, 0, metrics(), QColor(0, 0, 255, 100), ops);

    ASSERT_GE(ops.size(), 3u);
    // Two runs of red (the default background is left to the renderer), then one selection run.
    EXPECT_EQ(ops[0].kind, DrawOp::Fill);
    EXPECT_EQ((std::array{ops[0].x, ops[0].w, ops[0].h}), (std::array{0, 20, 20}));
    EXPECT_EQ(ops[0].color, kRed);
    EXPECT_EQ((std::array{ops[1].x, ops[1].w}), (std::array{30, 10}));
    EXPECT_EQ((std::array{ops[2].x, ops[2].w}), (std::array{20, 20}));
    EXPECT_EQ(qAlpha(ops[2].color), 100);
    const std::vector<DrawOp> glyphs = ofKind(ops, DrawOp::Glyph);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_EQ(glyphs[3].cp, U'd');
    EXPECT_EQ(glyphs[3].x, 30);
    EXPECT_EQ(ops.size(), 3u + 4u) << "glyphs come after every fill";
}

TEST(RowLayout, WideCellsSpanTwoAndCarryTheirDecorations)
{
    // The underline style is a number kept in the attribute bits from UnderlineShift up, not a
    // flag, hence the shift.
    const uint16_t underlined = uint16_t(int(vt::UnderlineStyle::Curly) << vt::Attr::UnderlineShift);
    ScreenSnapshot snap = snapshotOf({cell(U'界', kDefaultBg, vt::Attr::Wide | vt::Attr::Strike | underlined),
                                      cell(0, kDefaultBg, vt::Attr::Spacer), cell(' '),
                                      cell('x', kDefaultBg, vt::Attr::Invisible | vt::Attr::Overline)});
    std::vector<DrawOp> ops;
    RowLayout::row(snap, 0, metrics(), QColor(), ops);

    const std::vector<DrawOp> glyphs = ofKind(ops, DrawOp::Glyph);
    ASSERT_EQ(glyphs.size(), 1u) << "no glyph for the spacer, the blank or the invisible cell";
    EXPECT_EQ(glyphs[0].cells, 2);
    const std::vector<DrawOp> underlines = ofKind(ops, DrawOp::Underline);
    ASSERT_EQ(underlines.size(), 1u);
    EXPECT_EQ(underlines[0].style, uint8_t(vt::UnderlineStyle::Curly));
    EXPECT_EQ(underlines[0].cells, 2);
    const std::vector<DrawOp> fills = ofKind(ops, DrawOp::Fill);
    ASSERT_EQ(fills.size(), 2u);
    // The strike spans both halves of the wide character, 2 * 10 = 20. The overline of column 3
    // starts at x = 3 * 10 and is drawn although that cell's glyph is invisible.
    EXPECT_EQ((std::array{fills[0].x, fills[0].y, fills[0].w}), (std::array{0, 9, 20})) << "strike";
    EXPECT_EQ((std::array{fills[1].x, fills[1].y, fills[1].w}), (std::array{30, 0, 10})) << "overline";
}

TEST(RowLayout, CursorCoversTheWholeWideCharacterAndShowsItsGlyphInTheBackground)
{
    ScreenSnapshot snap = snapshotOf({cell(U'界', kRed, vt::Attr::Wide), cell(0, kRed, vt::Attr::Spacer), cell('z')});
    snap.cursorRow = 0;
    snap.cursorColumn = 1; // on the spacer
    ViewOverlay overlay;
    overlay.focused = true;
    std::vector<DrawOp> ops;
    RowLayout::overlay(snap, overlay, metrics(), 0, ops);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, DrawOp::Fill);
    EXPECT_EQ((std::array{ops[0].x, ops[0].w, ops[0].h}), (std::array{0, 20, 20}));
    EXPECT_EQ(ops[1].kind, DrawOp::Glyph);
    EXPECT_EQ(ops[1].color, kRed);

    overlay.focused = false;
    // ops still holds the two operations of the previous call; a size of 1 shows that overlay
    // replaces the vector's content instead of appending to it.
    RowLayout::overlay(snap, overlay, metrics(), 0, ops);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, DrawOp::Frame);

    overlay.preedit = QStringLiteral("かな");
    RowLayout::overlay(snap, overlay, metrics(), 24, ops);
    ASSERT_EQ(ops.size(), 3u) << "the preedit stands where the cursor would be";
    EXPECT_EQ(ops[1].kind, DrawOp::Preedit);
    EXPECT_EQ(ops[2].w, 24);
}
