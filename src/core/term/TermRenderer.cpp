#include "core/term/TermRenderer.h"

namespace TermRenderers {

QString rawValue(TermRenderer renderer)
{
    // "metal" is the GPU renderer's stored name in settings files written before, so it stays.
    return renderer == TermRenderer::classic ? QStringLiteral("classic") : QStringLiteral("metal");
}

std::optional<TermRenderer> fromRaw(QStringView raw)
{
    for (TermRenderer r : all)
        if (raw == rawValue(r))
            return r;
    return std::nullopt;
}

QString label(TermRenderer renderer)
{
    return renderer == TermRenderer::classic ? QStringLiteral("Classic") : QStringLiteral("GPU (OpenGL)");
}

} // namespace TermRenderers
