/*
 * Strips blanks from the ends of text and reads config entries with a fallback. Tabs and Unicode
 * spaces count as blanks, line breaks do not; a missing or all-blank entry yields the fallback.
 */
#include "core/drawer/WidgetConfig.h"

bool isBlankCharacter(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankCharacter(text[start]))
        ++start;
    while (end > start && isBlankCharacter(text[end - 1]))
        --end;
    return text.mid(start, end - start).toString();
}

QString value(const WidgetConfig& config, const QString& key, const QString& fallback)
{
    const QString trimmed = trimmedBlanks(config.value(key));
    return trimmed.isEmpty() ? fallback : trimmed;
}
