#include "core/shell/TitlePolicy.h"

#include "core/shell/Graphemes.h"

namespace TitlePolicy {

namespace {

bool isControl(char16_t unit)
{
    return unit <= 0x1F || (unit >= 0x7F && unit <= 0x9F);
}

// Horizontal white space only; line breaks are controls and already gone.
bool isBlank(QChar ch)
{
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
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
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    text = text.mid(begin, end - begin);

    if (Graphemes::count(text) > maxLength)
        return Graphemes::prefix(text, maxLength) + QChar(0x2026);
    return text;
}

} // namespace TitlePolicy
