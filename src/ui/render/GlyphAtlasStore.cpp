#include "ui/render/GlyphAtlasStore.h"

#include <algorithm>

std::shared_ptr<GlyphAtlas> GlyphAtlasStore::atlasFor(const QFont& font, qreal dpr, int maxTextureSize)
{
    // The families spell out what the description leaves to fallback; the metrics follow from the
    // font and the scale.
    const QString key = font.toString() + u'|' + font.families().join(u',') + u'|' + QString::number(dpr) + u'|' +
                        QString::number(maxTextureSize);
    std::erase_if(m_kept, [](const Kept& k) { return k.atlas.expired(); });
    for (const Kept& kept : m_kept)
        if (kept.key == key)
            if (std::shared_ptr<GlyphAtlas> atlas = kept.atlas.lock())
                return atlas;
    auto atlas = std::make_shared<GlyphAtlas>(font, dpr, maxTextureSize, &m_colours, &m_faces);
    m_kept.push_back({key, atlas});
    return atlas;
}

int GlyphAtlasStore::liveCount() const
{
    return int(std::count_if(m_kept.begin(), m_kept.end(), [](const Kept& k) { return !k.atlas.expired(); }));
}
