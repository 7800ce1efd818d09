/*
 * Trims blanks by moving an index inward from each end, then copies what is left between them.
 */
#include "core/base/Blanks.h"

bool isBlankCharacter(QChar c, BlankSet set)
{
    if (set == BlankSet::spacesAndTabs)
        return c == u' ' || c == u'\t';
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(QStringView text, BlankSet set)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // The bound is tested first; an all-blank text stops with both indexes equal and gives an
    // empty string.
    while (start < end && isBlankCharacter(text[start], set))
        ++start;
    while (end > start && isBlankCharacter(text[end - 1], set))
        --end;
    return text.mid(start, end - start).toString();
}
