/*
 * Turns received bytes into lines and a line into its parts. Framing works on raw bytes and
 * decodes only complete lines or a cut piece, so a character split between two reads is not
 * damaged. Parsing then runs on grapheme clusters: an optional prefix, a command, parameters split
 * at spaces, and a last parameter that may itself hold spaces. The read buffer carries the
 * unfinished tail and the skip flag from one call to the next, so each connection needs its own.
 */
#include "core/chat/IrcParser.h"

#include "core/base/Graphemes.h"
#include "core/chat/IrcConfig.h"

namespace {

// A line as text; one longer than the inbound limit is cut at a character boundary and ends in "…", so a
// reader sees that more was sent.
QString lineText(const char* data, qsizetype length)
{
    if (length <= IrcConfig::maxInboundLineBytes)
        return QString::fromUtf8(data, length);
    qsizetype cut = IrcConfig::maxInboundLineBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte one starts at 8191,
    // the cut moves back from 8192 to 8191 and drops it whole. Reading data[cut] stays in range
    // because the length is greater than the cut.
    while (cut > 0 && (static_cast<unsigned char>(data[cut]) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(data, cut) + u'\u2026';
}

// Parsing works on user-perceived characters: a space or colon carrying a combining mark is neither.
QString joined(const QStringList& clusters, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i)
        text += clusters[i];
    return text;
}

// Runs of spaces produce no empty pieces, so doubled spaces do not shift the parameters.
QStringList splitAtSpaces(const QStringList& clusters, qsizetype from, qsizetype to)
{
    QStringList pieces;
    QString piece;
    for (qsizetype i = from; i < to; ++i) {
        if (clusters[i] == u" ") {
            if (!piece.isEmpty())
                pieces << piece;
            piece.clear();
        } else {
            piece += clusters[i];
        }
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

} // namespace

std::optional<QString> IrcLine::trailing() const
{
    if (params.isEmpty())
        return std::nullopt;
    return params.last();
}

std::optional<QString> IrcLine::nick() const
{
    if (!prefix)
        return std::nullopt;
    // "nick!user@host" gives "nick". A prefix that is empty or holds only "!" has no pieces and is
    // returned as it stands.
    const QStringList pieces = prefix->split(u'!', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return *prefix;
    return pieces.first();
}

namespace IrcParser {

std::optional<IrcLine> parse(const QString& line)
{
    QStringList clusters = Graphemes::split(line);
    if (!clusters.isEmpty() && clusters.last() == u"\r")
        clusters.removeLast();
    if (clusters.isEmpty())
        return std::nullopt;

    IrcLine parsed;
    qsizetype at = 0;
    const qsizetype end = clusters.size();
    if (clusters.first() == u":") {
        // A line that is only a prefix, with no space or nothing but spaces after it, has no
        // command and is refused.
        const qsizetype space = clusters.indexOf(QStringLiteral(" "));
        if (space < 0)
            return std::nullopt;
        parsed.prefix = joined(clusters, 1, space);
        at = space;
        while (at < end && clusters[at] == u" ")
            ++at;
        if (at == end)
            return std::nullopt;
    }

    qsizetype trailingAt = -1;
    // Only the first " :" counts, so "PRIVMSG #a :hi :b" has the parameters "#a" and "hi :b". The
    // search starts after the prefix, whose own colon cannot match.
    for (qsizetype i = at; i + 1 < end; ++i) {
        if (clusters[i] == u" " && clusters[i + 1] == u":") {
            trailingAt = i;
            break;
        }
    }
    const QStringList pieces = splitAtSpaces(clusters, at, trailingAt < 0 ? end : trailingAt);
    // Reached with spaces alone, or with trailing text that has no command before it.
    if (pieces.isEmpty())
        return std::nullopt;
    parsed.command = pieces.first().toUpper();
    parsed.params = pieces.mid(1);
    if (trailingAt >= 0)
        parsed.params << joined(clusters, trailingAt + 2, end);
    return parsed;
}

QStringList drainLines(IrcReadBuffer& buffer)
{
    QStringList lines;
    QByteArray& bytes = buffer.bytes;
    qsizetype start = 0;
    for (qsizetype lf = bytes.indexOf('\n', start); lf >= 0; lf = bytes.indexOf('\n', start)) {
        qsizetype length = lf - start;
        const qsizetype lineStart = start;
        // Moves past the LF before the skip check, so a skipped remainder is also removed from the
        // buffer below.
        start = lf + 1;
        if (buffer.skippingToLineEnd) {
            // The end of a line whose beginning was already shown cut.
            buffer.skippingToLineEnd = false;
            continue;
        }
        if (length > 0 && bytes[lineStart + length - 1] == '\r')
            --length;
        lines << lineText(bytes.constData() + lineStart, length);
    }
    bytes.remove(0, start);
    if (bytes.size() > IrcConfig::maxReadBufferBytes) {
        // The piece is over 65536 bytes, so lineText() cuts it to the inbound limit. While already
        // skipping, nothing is added, which keeps one runaway line from showing up more than once.
        if (!buffer.skippingToLineEnd)
            lines << lineText(bytes.constData(), bytes.size());
        bytes.clear();
        buffer.skippingToLineEnd = true;
    } else if (buffer.skippingToLineEnd) {
        // The flag stays set until an LF arrives; clearing on each call keeps the buffer from
        // growing meanwhile.
        bytes.clear(); // still inside the runaway line
    }
    return lines;
}

QStringList drainLines(QString& buffer)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype lf = buffer.indexOf(u'\n', start); lf >= 0; lf = buffer.indexOf(u'\n', start)) {
        QString line = buffer.mid(start, lf - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines << line;
        start = lf + 1;
    }
    buffer.remove(0, start);
    return lines;
}

} // namespace IrcParser
