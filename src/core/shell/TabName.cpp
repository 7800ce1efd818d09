#include "core/shell/TabName.h"

#include "core/base/Graphemes.h"
#include "core/base/OutsideText.h"

namespace TabName {

std::optional<QString> clean(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;

    QString text;
    text.reserve(name->size());
    for (const QChar ch : *name) {
        const char16_t unit = ch.unicode();
        if (unit <= 0x1F || (unit >= 0x7F && unit <= 0x9F))
            text += u' ';
        else if (!OutsideText::isBidiControl(unit)) // an override would reorder the rest of the tab's title
            text += ch;
    }
    const QString joined = text.simplified();
    if (joined.isEmpty())
        return std::nullopt;
    if (Graphemes::count(joined) > maxLength)
        return Graphemes::prefix(joined, maxLength - 1) + QChar(0x2026);
    return joined;
}

} // namespace TabName
