/*
 * Makes text fit to send. User text is split into trimmed single-line messages and capped in
 * number, while a protocol line is stripped of forbidden characters and, if too long, shortened
 * only in its trailing text. Sizes are measured in UTF-8 bytes, but cuts fall between grapheme
 * clusters.
 */
#include "core/chat/IrcOutbound.h"

#include "core/base/Blanks.h"
#include "core/base/Graphemes.h"
#include "core/chat/IrcConfig.h"

namespace IrcOutbound {

namespace {

qsizetype utf8Length(QStringView text)
{
    return text.toUtf8().size();
}

char32_t firstScalar(QStringView cluster)
{
    if (cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
        return QChar::surrogateToUcs4(cluster[0], cluster[1]);
    return cluster[0].unicode();
}

bool breaksLine(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

} // namespace

bool isForbidden(char32_t c)
{
    return c == u'\r' || c == u'\n' || c == 0;
}

std::optional<QString> sanitizeLine(const QString& line)
{
    QString cleaned = line;
    cleaned.removeIf([](QChar c) { return isForbidden(c.unicode()); });
    if (cleaned.isEmpty())
        return std::nullopt;
    if (utf8Length(cleaned) <= IrcConfig::maxLineBytes)
        return cleaned;
    const qsizetype trailing = cleaned.indexOf(QStringLiteral(" :"));
    if (trailing < 0)
        return std::nullopt; // a long line without trailing text is refused, never cut
    const QString head = cleaned.left(trailing + 2);
    // The head with its " :" is kept whole. "PRIVMSG #a :" takes 12 bytes, leaving 498 for the
    // text; a budget of 0 sends the head alone.
    const qsizetype budget = IrcConfig::maxLineBytes - utf8Length(head);
    if (budget < 0)
        return std::nullopt; // cutting the trailing text alone would still leave it over the limit
    return head + truncateUTF8(cleaned.mid(trailing + 2), budget);
}

QString truncateUTF8(const QString& text, qsizetype maxBytes)
{
    if (maxBytes < 1)
        return {};
    qsizetype start = 0;
    qsizetype bytes = 0;
    for (const QString& cluster : Graphemes::split(text)) {
        bytes += utf8Length(cluster);
        // A cluster that would cross the limit is dropped whole: "aé" in 2 bytes gives "a".
        // `start` counts UTF-16 units for left(), `bytes` counts UTF-8.
        if (bytes > maxBytes)
            return text.left(start);
        start += cluster.size();
    }
    return text;
}

QStringList splitUserMessages(const QString& text)
{
    QStringList messages;
    QString piece;
    auto finish = [&] {
        // NULs go before trimming, so a line of only NULs and blanks yields no message.
        piece.remove(QChar(u'\0'));
        const QString message = trimmedBlanks(piece);
        if (!message.isEmpty())
            messages << message;
        piece.clear();
    };
    for (const QString& cluster : Graphemes::split(text)) {
        if (!cluster.isEmpty() && breaksLine(firstScalar(cluster)))
            finish();
        else
            piece += cluster;
    }
    // The last line may have no break after it, so it is finished here.
    finish();
    return messages;
}

CappedPaste cappedPaste(const QString& text)
{
    const QStringList lines = splitUserMessages(text);
    // Blank lines are already gone and do not count; six messages give the first five and true.
    if (lines.size() <= maxPasteLines)
        return {lines, false};
    return {lines.first(maxPasteLines), true};
}

} // namespace IrcOutbound
