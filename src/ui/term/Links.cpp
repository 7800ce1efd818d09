/*
 * Picks URLs out of a line by matching a pattern and then trimming the match, and splits a
 * parameter string into a map. urlAt runs the findUrls scan and returns the span that holds the
 * index, so both agree on where a URL ends.
 */
#include "ui/term/Links.h"

#include <QRegularExpression>

namespace Links {

std::vector<Span> findUrls(const QString& line)
{
    static const QRegularExpression re(QStringLiteral(R"((?:https?://|file://|mailto:)[^\s<>"'`{}|\\^]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    std::vector<Span> out;
    auto it = re.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        qsizetype from = m.capturedStart(), to = m.capturedEnd();
        // Trim what usually ends a sentence or encloses the URL rather than belongs to it.
        while (to > from) {
            const QChar last = line[to - 1];
            if (QStringLiteral(".,;:!?*").contains(last)) {
                --to;
                continue;
            }
            // A closing bracket is cut only while the match holds more closers than openers: a
            // tail "x_(y)" stays whole, "x)" becomes "x". Each cut goes back to the loop's top, so
            // "x)." loses the dot first and then the bracket.
            const QString open = last == u')' ? QStringLiteral("(") : last == u']' ? QStringLiteral("[") : QString();
            if (!open.isEmpty()) {
                const QString body = line.mid(from, to - from);
                if (body.count(open) < body.count(last)) {
                    --to;
                    continue;
                }
            }
            break;
        }
        const QString url = line.mid(from, to - from);
        // A bare scheme is no link.
        if (url.endsWith(u':') || (url.endsWith(u'/') && url.count(u'/') <= 2))
            continue;
        if (url.compare(QStringLiteral("mailto:"), Qt::CaseInsensitive) == 0)
            continue;
        out.push_back(Span{from, to, url});
    }
    return out;
}

std::optional<Span> urlAt(const QString& line, qsizetype index)
{
    for (const Span& s : findUrls(line))
        if (index >= s.from && index < s.to)
            return s;
    return std::nullopt;
}

QMap<QString, QString> parseParams(std::string_view params)
{
    QMap<QString, QString> out;
    const QString all = QString::fromUtf8(params.data(), qsizetype(params.size()));
    for (const QString& piece : all.split(u':', Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(u'=');
        // Zero is refused too, so a piece with an empty key is dropped.
        if (eq <= 0)
            continue;
        // Only the first "=" splits, so "id=a=b" gives "a=b"; a repeated key keeps its last value.
        out.insert(piece.left(eq), piece.mid(eq + 1));
    }
    return out;
}

} // namespace Links
