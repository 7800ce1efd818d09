/*
 * Converts the effect to its raw string, back again and to a label; fromRaw() compares against
 * rawValue(), so the two cannot disagree.
 */
#include "core/term/TermFX.h"

namespace TermFXs {

QString rawValue(TermFX fx)
{
    return fx == TermFX::clean ? QStringLiteral("clean") : QStringLiteral("glow");
}

std::optional<TermFX> fromRaw(QStringView raw)
{
    for (TermFX f : all)
        if (raw == rawValue(f))
            return f;
    return std::nullopt;
}

QString label(TermFX fx)
{
    return fx == TermFX::clean ? QStringLiteral("Clean") : QStringLiteral("Neon Glow");
}

} // namespace TermFXs
