#pragma once
// The glyph atlases of the program's GPU views, one per font and scale: every tab drawing the same
// font shares one atlas instead of rasterising and keeping the same glyphs again. An atlas lives while
// some view holds it. Main thread only.
#include "ui/term/GlyphAtlas.h"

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

private:
    struct Kept {
        QString key;
        std::weak_ptr<GlyphAtlas> atlas;
    };
    std::vector<Kept> m_kept;
};
