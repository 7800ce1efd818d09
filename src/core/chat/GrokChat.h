#pragma once
// The rules of one exchange with xAI's chat-completions interface: what goes out for a question (the
// optional fenced terminal context, the recent history, the wire body) and what an answer reads as.
// No state and no I/O; GrokClient sends, the widget keeps the transcript.
#include "core/widgetkit/WidgetConfig.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace GrokChat {

inline const QString keyAccount = QStringLiteral("xai-api-key");
inline const QString defaultModel = QStringLiteral("grok-4");
inline const QString systemPrompt = QStringLiteral(
    "You are Grok Bot inside QuorTerm, a terminal app. Be concise; prefer shell commands and short explanations.");
inline const QString contextPrefix = QStringLiteral("Terminal context (from my QuorTerm session):");
inline const QString sharedToast =
    QStringLiteral("\u25CF SCREEN SHARED \u2014 terminal context sent to xAI with this question");
constexpr double sharedToastSeconds = 4;
// Earlier transcript records sent with a question.
constexpr int historyLimit = 10;
// Bytes of a failed answer's body shown when it carries no error message.
constexpr int detailBytes = 200;
// Characters of one transcript record kept and shown; a longer text keeps its beginning, then "…" and
// its length, so one answer never costs the window more than this to lay out.
constexpr qsizetype recordCharacters = 8000;
// Records the transcript keeps; the oldest leave first.
constexpr qsizetype transcriptLimit = 200;
// Bytes of an answer read at most; a longer one is given up as too large.
constexpr qint64 answerBytes = 32 * 1024 * 1024;

// One transcript line. `error` marks a failure shown in the transcript; it was never said by the
// service, so it is never sent back as one of its turns.
struct Record {
    QString role; // "user" or "assistant"
    QString text;
    bool shared = false;
    bool error = false;
    bool operator==(const Record&) const = default;
};

struct Message {
    QString role;
    QString content;
    bool operator==(const Message&) const = default;
};

struct Outgoing {
    QString text;
    bool shared = false;
    bool operator==(const Outgoing&) const = default;
};

using ContextProvider = std::function<std::optional<QString>()>;

// The user message for `question`: the question alone unless sharing is on and the context gives
// non-empty text, which then goes first in a fence. The context is called at most once.
Outgoing outgoingText(const QString& question, bool share, const ContextProvider& context);

// The system message, the last `historyLimit` of the earlier records that are real turns (error lines
// left out), oldest first, then the new user message.
QList<Message> messages(const QList<Record>& earlier, const QString& outgoing);

// The slot's "model", trimmed; "grok-4" when blank.
QString model(const WidgetConfig& config);

// {"model": …, "messages": [{"role", "content"}…], "stream": false}
QByteArray requestBody(const QString& model, const QList<Message>& messages);

// The assistant line of an answer that arrived: choices[0].message.content when present (whatever the
// status), else the error line "⚠ API error <status>: <detail>".
Record answer(int status, const QByteArray& body);

// The error line of a request that got no answer.
Record failure(const QString& description);

// The record as the transcript keeps it: at most `recordCharacters` of its text, then
// "… (N chars)" with the whole text's length.
Record kept(Record record);

} // namespace GrokChat
