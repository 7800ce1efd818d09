/*
 * Streams through the XML with two flags, one for being inside an item or entry and one for being
 * inside its title. The text gathered between a title's tags goes through clean() and is kept
 * unless nothing remains. The loop ends at the limit, at the end of the data or at the first parse
 * error.
 */
#include "core/chat/FeedTitleParser.h"

#include "core/base/Graphemes.h"
#include "core/base/OutsideText.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace FeedTitleParser {

QStringList titles(const QByteArray& data, int limit)
{
    QStringList out;
    if (limit <= 0)
        return out;
    // The cut may fall inside an element; the reader then reports an error, which ends the loop.
    QXmlStreamReader xml(data.left(maxBytes));
    bool inEntry = false;
    bool inTitle = false;
    QString buf;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The name includes its prefix, so "media:title" is not taken for "title".
            const QString name = xml.qualifiedName().toString().toLower();
            if (name == QLatin1String("item") || name == QLatin1String("entry"))
                inEntry = true;
            if (inEntry && name == QLatin1String("title")) {
                inTitle = true;
                buf.clear();
            }
        } else if (token == QXmlStreamReader::Characters) {
            // One title can arrive in several pieces, for example around a CDATA section, so they
            // are joined until the end tag.
            if (inTitle)
                buf += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.qualifiedName().toString().toLower();
            if (name == QLatin1String("title") && inTitle) {
                inTitle = false;
                const QString title = clean(buf);
                if (!title.isEmpty())
                    out << title;
                if (out.size() >= limit)
                    break;
            }
            // Without this a channel title that follows the items would be taken.
            if (name == QLatin1String("item") || name == QLatin1String("entry"))
                inEntry = false;
        }
    }
    return out;
}

QString clean(const QString& raw)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString text = raw;
    // The XML reader has already resolved entities, so "&lt;b&gt;Hi&lt;/b&gt;" arrives as
    // "<b>Hi</b>" and leaves "Hi".
    text.remove(tags);
    // A line break between two words must not glue them together. Format characters (bidi overrides,
    // zero-width marks) would reorder or hide what the title says: they go.
    QString kept;
    kept.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Control)
            kept += QLatin1Char(' ');
        else if (!OutsideText::isControl(c))
            kept += QString::fromUcs4(&c, 1);
    }
    text = kept;
    // Has to follow the loop above, which turns "\r\n" into two spaces.
    text.replace(spaces, QStringLiteral(" "));
    text = text.trimmed();
    // The ellipsis counts toward the limit: 141 characters become 139 and "…", while 140 stay
    // whole.
    if (Graphemes::count(text) > maxTitleCharacters)
        text = Graphemes::prefix(text, maxTitleCharacters - 1) + QStringLiteral("…");
    return text;
}

} // namespace FeedTitleParser
