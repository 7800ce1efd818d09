/*
 * Converts the parser choice to its raw string, back again and to a label; fromRaw() searches the
 * rawValue() results, is case-sensitive and gives none for unknown text.
 */
#include "core/term/TermParser.h"

namespace TermParsers {

QString rawValue(TermParser parser)
{
    return parser == TermParser::classic ? QStringLiteral("classic") : QStringLiteral("fast");
}

std::optional<TermParser> fromRaw(QStringView raw)
{
    for (TermParser p : all)
        if (raw == rawValue(p))
            return p;
    return std::nullopt;
}

QString label(TermParser parser)
{
    return parser == TermParser::classic ? QStringLiteral("Classic") : QStringLiteral("Fast");
}

} // namespace TermParsers
