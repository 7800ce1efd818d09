#include "core/shell/TitlePolicy.h"

#include "core/base/Blanks.h"
#include "core/base/Graphemes.h"
#include "core/base/OutsideText.h"

namespace TitlePolicy {

namespace {

// A program names its own window: a direction override would show "vim \u202Etxt.exe" as "vim exe.txt".
bool isControl(char16_t unit)
{
    return unit <= 0x1F || (unit >= 0x7F && unit <= 0x9F) || OutsideText::isBidiControl(unit);
}

} // namespace

QString sanitize(const QString& title)
{
    QString text;
    text.reserve(title.size());
    for (const QChar ch : title) {
        if (!isControl(ch.unicode()))
            text += ch;
    }
    // Line breaks are controls and already gone.
    text = trimmedBlanks(text);

    if (Graphemes::count(text) > maxLength)
        return Graphemes::prefix(text, maxLength) + QChar(0x2026);
    return text;
}

} // namespace TitlePolicy
