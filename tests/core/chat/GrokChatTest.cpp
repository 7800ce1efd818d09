// The rules of one Grok exchange: the fenced terminal context, the history that goes out (the last ten
// real turns, error lines left out), the model setting, the wire body and how answers read.
#include "core/chat/GrokChat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using GrokChat::Message;
using GrokChat::Outgoing;
using GrokChat::Record;

namespace {

inline void PrintTo(const Message& m, std::ostream* out)
{
    *out << m.role.toStdString() << ": " << m.content.toStdString();
}

} // namespace

TEST(GrokChat, ContextIsFencedOnlyWhenSharingAndPresent)
{
    // Counts how often a provider is asked, to show that terminal text is not even fetched while
    // sharing is off. The providers hold it by reference, so it has to outlive them.
    int calls = 0;
    const auto gives = [&calls](std::optional<QString> text) {
        return GrokChat::ContextProvider([&calls, text] {
            ++calls;
            return text;
        });
    };
    // The flag beside the expected text tells whether context was put in front of the question.
    struct Case {
        const char* name;
        bool share;
        GrokChat::ContextProvider context;
        Outgoing expected;
        int calls;
    };
    // The shared text keeps its leading and trailing blanks between the fences, and the question
    // follows after an empty line.
    const QString fenced =
        "Terminal context (from my QuorTerm session):\n```\n  $ ls -l\nsecret.txt \n```\n\nwhat is this?";
    // The "no terminal" row passes a default-constructed provider, which has nothing to call. A
    // provider that gives no text or empty text is asked once, and the question then goes out
    // without a fence.
    const Case cases[] = {
        {"sharing off", false, gives(QStringLiteral("$ ls")), {"what is this?", false}, 0},
        {"no terminal", true, {}, {"what is this?", false}, 0},
        {"no text", true, gives(std::nullopt), {"what is this?", false}, 1},
        {"empty text", true, gives(QString()), {"what is this?", false}, 1},
        {"shared, unchanged", true, gives(QStringLiteral("  $ ls -l\nsecret.txt ")), {fenced, true}, 1},
    };
    for (const Case& c : cases) {
        // The rows share one counter, so it has to start from 0 again.
        calls = 0;
        EXPECT_EQ(GrokChat::outgoingText("what is this?", c.share, c.context), c.expected) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST(GrokChat, HistoryIsTheLastTenRealTurnsAfterTheSystemMessage)
{
    // Written out here and not taken from GrokChat::systemPrompt, so a change to the prompt fails
    // this test until the text is changed here as well.
    const Message system{"system", "You are Grok Bot inside QuorTerm, a terminal app. Be concise; prefer shell "
                                   "commands and short explanations."};
    EXPECT_EQ(GrokChat::messages({}, "hi"), QList<Message>({system, {"user", "hi"}}));

    // Odd numbers are the user's turns and even ones the assistant's. Turn 3 has its third field
    // set, yet the expected message for it looks like the others, so that flag must not alter what
    // is sent.
    QList<Record> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(Record{i % 2 ? "user" : "assistant", QString::number(i), i == 3, false});
    // Of twelve turns the oldest two fall away, which leaves 3 to 12. With the system message in
    // front and the new question at the end, that makes 12 messages.
    QList<Message> expected{system};
    for (int i = 3; i <= 12; ++i)
        expected.append(Message{i % 2 ? "user" : "assistant", QString::number(i)});
    expected.append(Message{"user", "new"});
    EXPECT_EQ(GrokChat::messages(twelve, "new"), expected);

    // An error line is the program's, not the service's: never sent back as an assistant turn, and it
    // takes no place among the ten.
    QList<Record> withError = twelve;
    // Goes in between turns 11 and 12, well inside the window. If it took one of the ten places,
    // turn 3 would be missing from the result.
    withError.insert(11, Record{"assistant", "\u26A0 API error 500: boom", false, true});
    EXPECT_EQ(GrokChat::messages(withError, "new"), expected);
    // A question that failed stays in the history and is asked again, so "q" goes out twice, with
    // the failure line left out between them.
    const QList<Message> sent = GrokChat::messages({{"user", "q", false, false}, GrokChat::failure("offline")}, "q");
    EXPECT_EQ(sent, QList<Message>({system, {"user", "q"}, {"user", "q"}}));
}

TEST(GrokChat, ModelIsTrimmedWithGrok4ForBlank)
{
    struct Case {
        WidgetConfig config;
        QString model;
    };
    const Case cases[] = {
        {{}, "grok-4"}, {{{"model", "   "}}, "grok-4"}, {{{"model", " grok-3-mini\t"}}, "grok-3-mini"}};
    for (const Case& c : cases)
        EXPECT_EQ(GrokChat::model(c.config), c.model);
}

TEST(GrokChat, BodyHasExactlyModelMessagesAndStream)
{
    const QByteArray body = GrokChat::requestBody("grok-4", {{"system", "s"}, {"user", "q \"x\"\n"}});
    // Parsed back before comparing, so the order of keys in the bytes does not matter and the
    // quotes and line feed have to survive the escaping.
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    // keys() returns a sorted list, and comparing it whole makes a further field in the body fail
    // the test.
    EXPECT_EQ(o.keys(), QStringList({"messages", "model", "stream"}));
    EXPECT_EQ(o["model"], "grok-4");
    EXPECT_EQ(o["stream"], false);
    const QJsonArray expected{QJsonObject{{"role", "system"}, {"content", "s"}},
                              QJsonObject{{"role", "user"}, {"content", "q \"x\"\n"}}};
    EXPECT_EQ(o["messages"].toArray(), expected);
}

TEST(GrokChat, AnswersReadAsContentOrAnApiErrorLine)
{
    const QByteArray long300(300, 'x');
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString text;
        bool error;
    };
    // The body decides and not the status: text content is an answer even with a 503 and even when
    // it is empty, while a 200 without text content becomes an error line. That line takes its
    // message from the error object or string, or else shows the body itself, cut to 200
    // characters. The byte ff is not UTF-8 and reads as U+FFFD.
    const Case cases[] = {
        {"answer", 200, R"({"choices":[{"message":{"role":"assistant","content":"ls -la"}}]})", "ls -la", false},
        {"empty content", 200, R"({"choices":[{"message":{"content":""}}]})", "", false},
        {"content despite status", 503, R"({"choices":[{"message":{"content":"ok"}}]})", "ok", false},
        {"error object", 401, R"({"error":{"message":"Incorrect API key provided"}})",
         "\u26A0 API error 401: Incorrect API key provided", true},
        {"error string", 429, R"({"error":"slow down"})", "\u26A0 API error 429: slow down", true},
        {"no choices", 200, R"({"id":"x"})", "\u26A0 API error 200: {\"id\":\"x\"}", true},
        {"content not text", 200, R"({"choices":[{"message":{"content":5}}]})",
         "\u26A0 API error 200: {\"choices\":[{\"message\":{\"content\":5}}]}", true},
        {"not JSON, cut", 500, long300, "\u26A0 API error 500: " + QString(200, 'x'), true},
        {"empty body", 502, "", "\u26A0 API error 502: ", true},
        {"bad UTF-8", 500, "oops \xff", "\u26A0 API error 500: oops \uFFFD", true},
    };
    for (const Case& c : cases) {
        const Record r = GrokChat::answer(c.status, c.body);
        EXPECT_EQ(r, (Record{"assistant", c.text, false, c.error})) << c.name;
    }
    // No HTTP answer came in this case, so the line has the sign and the reason but no status.
    EXPECT_EQ(GrokChat::failure("Connection refused"), (Record{"assistant", "\u26A0 Connection refused", false, true}));
}
