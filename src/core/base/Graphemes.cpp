/*
 * Counts, cuts and tests text by walking Unicode grapheme boundaries. Positions are still UTF-16
 * indexes, so results can be used directly with string functions.
 */
#include "core/base/Graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype clusters = 0;
    while (finder.toNextBoundary() != -1)
        ++clusters;
    return clusters;
}

QString prefix(const QString& text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    qsizetype end = 0;
    while (clusters < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before the limit, so all of it is returned.
        if (next == -1)
            return text;
        end = next;
        ++clusters;
    }
    // For e, a combining accent, x and y with a limit of 2, the boundaries are 2 and 3, so three
    // units are kept.
    return text.left(end);
}

QStringList split(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            out.append(text.mid(start, end - start));
        start = end;
    }
    return out;
}

bool isBoundary(const QString& text, qsizetype position)
{
    // Settles the ends and out-of-range positions without a finder: in an empty text 0 is a
    // boundary, while -1 never is.
    if (position <= 0 || position >= text.size())
        return position == 0 || position == text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace Graphemes
