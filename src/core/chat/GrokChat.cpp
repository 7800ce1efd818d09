/*
 * Covers one exchange as functions without state. On the way out, outgoingText() forms the user's
 * text, messages() puts the system prompt and history before it, and requestBody() serializes the
 * list. On the way back, answer() or failure() makes a record and kept() bounds it. The error flag
 * set there is what messages() later uses to leave such lines out.
 */
#include "core/chat/GrokChat.h"

#include "core/base/Graphemes.h"
#include "core/base/OutsideText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace GrokChat {

Outgoing outgoingText(const QString& question, bool share, const ContextProvider& context)
{
    // The provider is tested too, because calling an empty std::function throws.
    if (!share || !context)
        return {question, false};
    const std::optional<QString> text = context();
    if (!text || text->isEmpty())
        return {question, false};
    const QString fence = QStringLiteral("```");
    return {contextPrefix + u'\n' + fence + u'\n' + *text + u'\n' + fence + QStringLiteral("\n\n") + question, true};
}

QList<Message> messages(const QList<Record>& earlier, const QString& outgoing)
{
    QList<Message> turns;
    for (const Record& r : earlier)
        if (!r.error)
            turns.append({r.role, r.text});
    // Trimmed after the error lines are gone, so they take no place in the history: 12 records
    // with 3 errors send all 9 turns, and 13 real turns send the last 10.
    if (turns.size() > historyLimit)
        turns = turns.mid(turns.size() - historyLimit);
    QList<Message> list{{QStringLiteral("system"), systemPrompt}};
    list += turns;
    list.append({QStringLiteral("user"), outgoing});
    return list;
}

QString model(const WidgetConfig& config)
{
    return value(config, QStringLiteral("model"), defaultModel);
}

QByteArray requestBody(const QString& model, const QList<Message>& messages)
{
    QJsonArray list;
    for (const Message& m : messages)
        list.append(QJsonObject{{QStringLiteral("role"), m.role}, {QStringLiteral("content"), m.content}});
    // Streaming is off because answer() parses the body as one complete JSON document.
    const QJsonObject body{
        {QStringLiteral("model"), model}, {QStringLiteral("messages"), list}, {QStringLiteral("stream"), false}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

Record answer(int status, const QByteArray& body)
{
    // A body that is not JSON gives an empty object; each lookup below then finds nothing and the
    // raw body becomes the detail.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject root = doc.object();
    const QJsonValue choices = root.value(QStringLiteral("choices"));
    if (choices.isArray()) {
        // An empty array gives an undefined value here, which the isObject() test below turns
        // away.
        const QJsonValue first = choices.toArray().at(0);
        const QJsonValue content =
            first.toObject().value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
        if (first.isObject() && first.toObject().value(QStringLiteral("message")).isObject() && content.isString())
            return {QStringLiteral("assistant"), content.toString(), false, false};
    }
    // Tries error.message, then error as a plain string, then the start of the body. {"error":"bad
    // key"} shows "bad key".
    QString detail;
    const QJsonValue error = root.value(QStringLiteral("error"));
    if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
        detail = error.toObject().value(QStringLiteral("message")).toString();
    else if (error.isString())
        detail = error.toString();
    else
        detail = QString::fromUtf8(body.left(detailBytes)); // bad sequences become U+FFFD
    return {QStringLiteral("assistant"),
            QStringLiteral("\u26A0 API error ") + QString::number(status) + QStringLiteral(": ") + detail, false, true};
}

Record failure(const QString& description)
{
    return {QStringLiteral("assistant"), QStringLiteral("\u26A0 ") + description, false, true};
}

Record kept(Record record)
{
    qsizetype length = -1; // of the whole text, when it is over the limit
    // size() counts UTF-16 units, never fewer than the characters, so a short text skips the
    // slower count. 9000 units of two-unit emoji are 4500 characters and stay whole.
    if (record.text.size() > recordCharacters) {
        length = Graphemes::count(record.text);
        if (length <= recordCharacters)
            length = -1;
    }
    // Clusters are short: the prefix is looked for in a bounded stretch, whatever a combining-mark flood does.
    if (length >= 0)
        record.text = Graphemes::prefix(record.text.left(recordCharacters * 8), recordCharacters);
    // The service's words (an answer, an error's text) are outside text, shown with their lines.
    if (record.role != QLatin1String("user"))
        record.text = OutsideText::cleanLines(record.text);
    // Added after cutting and cleaning, so the note itself is never cut off and the result runs
    // slightly over the limit. The number is that of the text as it arrived: 9000 characters end
    // in "… (9000 chars)".
    if (length >= 0)
        record.text += QStringLiteral("… (") + QString::number(length) + QStringLiteral(" chars)");
    return record;
}

} // namespace GrokChat
