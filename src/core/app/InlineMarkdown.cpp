/*
 * Turns inline marks into HTML in one pass from left to right, with a stack of open marks that
 * decides whether a star opens or closes. parse() gives up on the whole text at the first mark it
 * cannot pair, and toRichText() then shows that text with its marks. Literal text is escaped on
 * both paths, so a < in it stays a character.
 */
#include "core/app/InlineMarkdown.h"

#include <QList>

namespace InlineMarkdown {

namespace {

enum class Mark { bold, italic };

QString open(Mark m)
{
    return m == Mark::bold ? QStringLiteral("<b>") : QStringLiteral("<i>");
}
QString close(Mark m)
{
    return m == Mark::bold ? QStringLiteral("</b>") : QStringLiteral("</i>");
}

// Keeps runs of blanks and line breaks as written inside rich text.
QString wrapped(const QString& body)
{
    return QStringLiteral("<span style=\"white-space: pre-wrap;\">") + body + QStringLiteral("</span>");
}

} // namespace

std::optional<QString> parse(const QString& text)
{
    QString out;
    QList<Mark> stack;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        // A backslash escapes only a star, a backtick or another backslash; before anything else,
        // or at the end, it is shown itself.
        if (c == QLatin1Char('\\') && i + 1 < n && QStringLiteral("*`\\").contains(text.at(i + 1))) {
            out += QString(text.at(i + 1)).toHtmlEscaped();
            i += 2;
        } else if (c == QLatin1Char('`')) {
            // Code runs to the next backtick and is copied whole, so stars and backslashes inside
            // it stay literal.
            const qsizetype end = text.indexOf(QLatin1Char('`'), i + 1);
            if (end < 0)
                return std::nullopt;
            out += QStringLiteral("<code>") + text.mid(i + 1, end - i - 1).toHtmlEscaped() + QStringLiteral("</code>");
            i = end + 1;
        } else if (c == QLatin1Char('*')) {
            const bool doubled = i + 1 < n && text.at(i + 1) == QLatin1Char('*');
            const Mark mark = doubled ? Mark::bold : Mark::italic;
            if (!stack.isEmpty() && stack.last() == mark) {
                stack.removeLast();
                out += close(mark);
            } else if (stack.contains(mark)) {
                return std::nullopt; // crossed marks: **a *b** c*
            } else {
                stack.append(mark);
                out += open(mark);
            }
            i += doubled ? 2 : 1;
        } else {
            out += QString(c).toHtmlEscaped();
            ++i;
        }
    }
    // A mark still open at the end fails the text: the star in "2 * 3" opens italics that nothing
    // closes.
    if (!stack.isEmpty())
        return std::nullopt;
    return wrapped(out);
}

QString toRichText(const QString& text)
{
    if (auto rich = parse(text))
        return *rich;
    return wrapped(text.toHtmlEscaped());
}

} // namespace InlineMarkdown
