#pragma once
// The glyphs the program's views share: the GPU views' atlases, one per font and scale (every tab
// drawing the same font shares one atlas instead of rasterising and keeping the same glyphs again; an
// atlas lives while some view holds it), the colour glyphs both renderers of every view draw from, the
// coverage of inked glyphs the classic renderers draw from, and which code points the installed faces
// draw, read once for all of them.
// Main thread only.
#include "ui/render/GlyphAtlas.h"
#include "ui/render/GlyphCache.h"
#include "ui/render/InstalledFaces.h"

#include <QFont>
#include <QString>
#include <memory>
#include <vector>

class GlyphAtlasStore {
public:
    // The atlas of `font` at `dpr`: the one another view holds for the same pair, else a new one.
    std::shared_ptr<GlyphAtlas> atlasFor(const QFont& font, qreal dpr, int maxTextureSize);
    // Atlases some view still holds.
    int liveCount() const;

    ColourGlyphCache& colourGlyphs() { return m_colours; }
    GlyphCoverageCache& glyphCoverage() { return m_coverage; }
    InstalledFaces& installedFaces() { return m_faces; }

private:
    ColourGlyphCache m_colours; // before the atlases, which draw from it
    GlyphCoverageCache m_coverage;
    InstalledFaces m_faces;
    struct Kept {
        QString key;
        std::weak_ptr<GlyphAtlas> atlas;
    };
    std::vector<Kept> m_kept;
};
