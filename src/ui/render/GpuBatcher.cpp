/*
 * Converts laid-out draw operations into quads in device pixels for the GPU renderer. RowLayout
 * fills the shared operation list in logical pixels, then one loop turns each operation into plain
 * rectangles or atlas pictures, appended in the order of the operations. Rows and the overlay take
 * the same path; the overlay adds its scanlines last. Both entry points overwrite that list and
 * the caller's output, so calls on one batcher must not overlap.
 */
#include "ui/render/GpuBatcher.h"

#include "ui/render/BoxDrawing.h"

#include <algorithm>
#include <cmath>

GpuBatcher::GpuBatcher(const GlyphRasterizer& raster) : m_raster(raster) {}

int GpuBatcher::dev(int logical) const
{
    return int(std::lround(logical * m_raster.devicePixelRatio()));
}

void GpuBatcher::solid(int x, int y, int w, int h, QRgb color, std::vector<GpuQuad>& out) const
{
    // Edges are rounded, not sizes, so neighbours meet without gap or overlap at fractional
    // scales. At scale 1.5, x=1 w=1 covers 2 to 3 and x=2 w=1 covers 3 to 5.
    const int x0 = dev(x), y0 = dev(y), x1 = dev(x + w), y1 = dev(y + h);
    if (x1 <= x0 || y1 <= y0 || qAlpha(color) == 0)
        return;
    GpuQuad q;
    q.x = int16_t(x0);
    q.y = int16_t(y0);
    q.w = int16_t(x1 - x0);
    q.h = int16_t(y1 - y0);
    q.r = uint8_t(qRed(color));
    q.g = uint8_t(qGreen(color));
    q.b = uint8_t(qBlue(color));
    q.a = uint8_t(qAlpha(color));
    q.mode = GlyphAtlas::Solid;
    out.push_back(q);
}

void GpuBatcher::picture(const GlyphAtlas::Entry& e, int x, int y, QRgb ink, std::vector<GpuQuad>& out) const
{
    if (e.w == 0)
        return;
    GpuQuad q;
    // The entry's offset and size are already device pixels: only the cell's corner is scaled.
    q.x = int16_t(dev(x) + e.dx);
    q.y = int16_t(dev(y) + e.dy);
    q.w = int16_t(e.w);
    q.h = int16_t(e.h);
    q.u = e.u;
    q.v = e.v;
    q.r = uint8_t(qRed(ink));
    q.g = uint8_t(qGreen(ink));
    q.b = uint8_t(qBlue(ink));
    // The ink's own alpha is not carried over; pictures go out at full alpha.
    q.a = 255;
    q.mode = e.mode;
    out.push_back(q);
}

void GpuBatcher::quads(const ScreenSnapshot& snap, const std::vector<DrawOp>& ops, const QString& preedit,
                       GlyphAtlas& atlas, std::vector<GpuQuad>& out)
{
    for (const DrawOp& op : ops) {
        switch (op.kind) {
        case DrawOp::Fill:
            solid(op.x, op.y, op.w, op.h, op.color, out);
            break;
        case DrawOp::Glyph:
            // A cluster goes to the text path even when its code point is a box-drawing one.
            if (op.cluster == 0 && BoxDrawing::handles(op.cp))
                picture(atlas.box(op.cp), op.x, op.y, op.color, out);
            else
                picture(atlas.text(op.cp, RowLayout::clusterText(snap, op), op.style, op.cells), op.x, op.y, op.color,
                        out);
            break;
        case DrawOp::Underline:
            picture(atlas.underline(op.style, op.cells), op.x, op.y, op.color, out);
            break;
        case DrawOp::Frame: // one pixel inside the rectangle
            solid(op.x, op.y, op.w, 1, op.color, out);
            solid(op.x, op.y + op.h - 1, op.w, 1, op.color, out);
            // The sides leave out the top and bottom lines, so no corner is covered twice. At
            // height 2 they are empty and solid() drops them.
            solid(op.x, op.y + 1, 1, op.h - 2, op.color, out);
            solid(op.x + op.w - 1, op.y + 1, 1, op.h - 2, op.color, out);
            break;
        case DrawOp::Preedit:
            picture(atlas.preedit(preedit), op.x, op.y, op.color, out);
            break;
        }
    }
}

void GpuBatcher::buildRow(const ScreenSnapshot& snap, int index, const QColor& selection, GlyphAtlas& atlas,
                          std::vector<GpuQuad>& out)
{
    out.clear();
    // The default background is the cleared frame; only other colours need quads.
    RowLayout::row(snap, index, m_raster.metrics(), selection, m_ops);
    quads(snap, m_ops, QString(), atlas, out);
}

void GpuBatcher::buildOverlay(const ScreenSnapshot& snap, const ViewOverlay& overlay, GlyphAtlas& atlas,
                              std::vector<GpuQuad>& out)
{
    out.clear();
    RowLayout::overlay(snap, overlay, m_raster.metrics(), m_raster.preeditWidth(overlay.preedit), m_ops);
    quads(snap, m_ops, overlay.preedit, atlas, out);
    // A pitch of zero would never advance the loop. First 1, pitch 3 and height 8 give lines at 1,
    // 4 and 7.
    if (overlay.scanlinePitch > 0 && overlay.scanline.alpha() > 0)
        for (int y = std::max(0, overlay.scanlineFirst); y < overlay.scanlineArea.height(); y += overlay.scanlinePitch)
            solid(0, y, overlay.scanlineArea.width(), 1, overlay.scanline.rgba(), out);
}
