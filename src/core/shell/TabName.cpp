#include "core/shell/TabName.h"

#include "core/base/Graphemes.h"

namespace TabName {

std::optional<QString> clean(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;

    QString text = *name;
    for (QChar& ch : text) {
        const char16_t unit = ch.unicode();
        if (unit <= 0x1F || (unit >= 0x7F && unit <= 0x9F))
            ch = u' ';
    }
    const QString joined = text.simplified();
    if (joined.isEmpty())
        return std::nullopt;
    if (Graphemes::count(joined) > maxLength)
        return Graphemes::prefix(joined, maxLength - 1) + QChar(0x2026);
    return joined;
}

} // namespace TabName
