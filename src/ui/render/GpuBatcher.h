#pragma once
// Turns the rows of a ScreenSnapshot, as RowLayout lays them out, into the GPU renderer's instanced
// quads; the link underline, cursor and preedit come last, as an overlay.
#include "ui/render/GlyphAtlas.h"
#include "ui/render/GlyphRasterizer.h"
#include "ui/render/RowLayout.h"
#include "ui/render/ScreenSnapshot.h"

#include <cstdint>
#include <vector>

// One instance: a rectangle in device pixels (top-left origin), filled with `rgba` (mode Solid) or
// with the atlas picture at (u, v) of the same size, tinted (mode Tinted) or as it is (mode Colour).
struct GpuQuad {
    int16_t x = 0, y = 0, w = 0, h = 0;
    uint16_t u = 0, v = 0;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    uint8_t mode = 0;
    uint8_t pad[3] = {0, 0, 0};
};
static_assert(sizeof(GpuQuad) == 20, "the vertex layout of the GPU renderer expects 20-byte quads");

class GpuBatcher {
public:
    // Lays out in the metrics and scale `raster` holds at the time; it must outlive the batcher.
    explicit GpuBatcher(const GlyphRasterizer& raster);

    // Pictures come from `atlas`, which gains whatever it lacked.
    void buildRow(const ScreenSnapshot& snap, int index, const QColor& selection, GlyphAtlas& atlas,
                  std::vector<GpuQuad>& out);
    void buildOverlay(const ScreenSnapshot& snap, const ViewOverlay& overlay, GlyphAtlas& atlas,
                      std::vector<GpuQuad>& out);

private:
    void quads(const ScreenSnapshot& snap, const std::vector<DrawOp>& ops, const QString& preedit, GlyphAtlas& atlas,
               std::vector<GpuQuad>& out);
    void solid(int x, int y, int w, int h, QRgb color, std::vector<GpuQuad>& out) const;
    void picture(const GlyphAtlas::Entry& e, int x, int y, QRgb ink, std::vector<GpuQuad>& out) const;
    int dev(int logical) const; // logical to device pixels

    const GlyphRasterizer& m_raster;
    std::vector<DrawOp> m_ops; // reused from row to row
};
