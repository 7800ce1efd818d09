// The Grok request on the wire, against a plain HTTP server on 127.0.0.1 that keeps the raw bytes it
// got: only the headers the exchange needs go out, and every way an answer can come back (by length,
// in chunks, until close, too large, cut short, an error status, silence, no HTTP at all) ends in the
// transcript line it should. Over https, only a server whose certificate checks out is sent anything.
#include "core/chat/GrokClient.h"

#include "core/chat/HttpPost.h"
#include "support/FeedHttpsServer.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <type_traits>

namespace {
// Registered during static initialisation, because GoogleTest wants its global environments before
// the tests start. The variable exists to make that call happen, and GoogleTest takes over
// ownership of the environment.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

// Builds a success body with the text at choices[0].message.content, the place an answer is read
// from.
QByteArray answerJson(const QString& content)
{
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}})
        .toJson(QJsonDocument::Compact);
}

// Answers each request with `pieces`, written some milliseconds apart so the client sees them arrive
// apart, then closes the connection or keeps it open.
class RawServer {
public:
    // No pieces with close set ends the connection without a byte. No pieces with close off stays
    // silent, which lets the client run into its timeout. With close off after a full answer, the
    // client has to find the end from the length or the chunks.
    struct Answer {
        QList<QByteArray> pieces;
        bool close = true;
    };

    // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
    // server listens from here on, and url() can be used at once.
    RawServer() { EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0)); }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    quint16 port() const { return m_server.serverPort(); }

    // Stores the answer before connecting the handler, as write() reads it later through this. The
    // handlers hold a plain pointer to the server object, so it must stay in place while
    // connections are open.
    void answer(Answer answer)
    {
        m_answer = std::move(answer);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    // Each request as it arrived, head and body.
    QList<QByteArray> requests;

private:
    // Gathers bytes until a whole request is in, records it and starts the answer. A request may
    // arrive over several reads, so the head's end and the body's length are worked out again from
    // the gathered bytes at each one.
    void serve(QTcpSocket* socket)
    {
        // One buffer per connection, shared with the handler below so that it outlives this call.
        auto got = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, got] {
            *got += socket->readAll();
            const qsizetype end = got->indexOf("\r\n\r\n");
            // The head is not complete yet; what came so far stays in got for the next read.
            if (end < 0)
                return;
            qsizetype length = 0;
            // Header names ignore case, hence the lowered copy. 15 is the length of
            // "content-length:", and trimming removes the blank and the carriage return. Without
            // such a header the length stays 0 and the request ends with its head.
            for (const QByteArray& line : got->left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 stands for the "\r\n\r\n" between head and body, which end points at.
            if (got->size() < end + 4 + length)
                return;
            requests << *got;
            // Cleared so that another request on a kept connection starts from nothing.
            got->clear();
            write(socket, 0);
        });
    }

    // Sends one piece and sets a timer for the next, until the index reaches the end of the list
    // and the connection is closed or left open. An empty list goes straight to that end.
    void write(QTcpSocket* socket, qsizetype piece)
    {
        if (piece == m_answer.pieces.size()) {
            if (m_answer.close)
                socket->disconnectFromHost();
            return;
        }
        socket->write(m_answer.pieces[piece]);
        // Hands the piece to the system now. Left in Qt's buffer, it could go out together with
        // the next one, and the client would not see them apart.
        socket->flush();
        QPointer<QTcpSocket> alive(socket);
        // The client may hang up within these 5 ms, for instance once an answer is too large. With
        // the socket as context the timer is dropped when the socket is deleted, and the pointer
        // is checked as well.
        QTimer::singleShot(5, socket, [this, alive, piece] {
            if (alive)
                write(alive, piece + 1);
        });
    }

    QTcpServer m_server;
    Answer m_answer;
};

// Sends one question through `client` and waits for its line.
GrokChat::Record exchange(GrokClient& client, const QList<GrokChat::Message>& messages = {{"user", "hi"}},
                          const QString& key = QStringLiteral("xai-k3y"))
{
    auto* post = client.send(key, QStringLiteral("grok-4"), messages);
    bool done = false;
    // Connected after send() has returned, so the wait depends on finished being emitted later
    // from the event loop, also when a request is refused early.
    QObject::connect(post, &std::remove_pointer_t<decltype(post)>::finished, [&done] { done = true; });
    // The minute is a ceiling for an exchange that hangs, not a time the tests are expected to
    // take.
    EXPECT_TRUE(TestLoop::waitUntil([&] { return done; }, 60000));
    // Read before the post is released, since the line is made from its result.
    const GrokChat::Record line = GrokClient::lineFor(*post);
    post->deleteLater();
    return line;
}

// Settings for a client of a test server, with a timeout long enough to stay out of the way unless
// a test asks for a short one.
GrokClient::Config at(const QUrl& url, int timeoutMs = 60000)
{
    GrokClient::Config config;
    config.baseURL = url;
    config.timeoutMs = timeoutMs;
    return config;
}

// Builds a response head. Headers come with their own line ends and the closing empty line is
// added here, so empty headers still give a complete head.
QByteArray head(const QByteArray& status, const QByteArray& headers)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "\r\n";
}

} // namespace

TEST(GrokClient, SendsOnlyTheHeadersTheExchangeNeeds)
{
    RawServer server;
    const QByteArray json = answerJson(QStringLiteral("hello"));
    server.answer({{head("200 OK", "Content-Length: " + QByteArray::number(json.size()) + "\r\n") + json}});
    GrokClient client(at(server.url()));
    const QList<GrokChat::Message> messages = {{"system", GrokChat::systemPrompt}, {"user", "what is \u00e9?"}};
    EXPECT_EQ(exchange(client, messages), (GrokChat::Record{"assistant", "hello", false, false}));

    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray& raw = server.requests[0];
    const qsizetype end = raw.indexOf("\r\n\r\n");
    // Splitting at the line feed leaves the carriage return on each line, which is why the request
    // line is compared with one and the values are trimmed.
    const QList<QByteArray> lines = raw.left(end).split('\n');
    EXPECT_EQ(lines[0], "POST /v1/chat/completions HTTP/1.1\r");
    // The names keep the spelling sent, while the values are filed under lower case so they can be
    // looked up whatever that spelling is.
    QStringList names;
    QMap<QByteArray, QByteArray> values;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        names << QString::fromLatin1(line.left(colon));
        values[line.left(colon).toLower()] = line.mid(colon + 1).trimmed();
    }
    names.sort(Qt::CaseInsensitive);
    // No agent name, accepted encodings or languages, no connection or cookie wishes: nothing but these.
    EXPECT_EQ(names, QStringList({"Authorization", "Content-Length", "Content-Type", "Host"}));
    EXPECT_EQ(values["host"], "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(values["authorization"], "Bearer xai-k3y");
    EXPECT_EQ(values["content-type"], "application/json");
    const QByteArray body = raw.mid(end + 4);
    // The length counts bytes and not characters: the é in the question takes two in UTF-8.
    EXPECT_EQ(values["content-length"], QByteArray::number(body.size()));
    EXPECT_EQ(body, GrokChat::requestBody("grok-4", messages));
}

TEST(GrokClient, EveryWayAnAnswerComesBackEndsInItsLine)
{
    const QByteArray json = answerJson(QStringLiteral("chunks and all"));
    const QByteArray length = "Content-Length: " + QByteArray::number(json.size()) + "\r\n";
    const QByteArray error = R"({"error":{"message":"Incorrect API key provided"}})";
    // One MiB over the limit, for the rows that cross it by reading until close, by chunks or by
    // the announced length.
    const QByteArray huge(GrokChat::answerBytes + 1024 * 1024, 'x');
    const QString closedEarly = QStringLiteral("The server closed the connection before the whole answer arrived.");
    const QString closedSilent = QStringLiteral("Connection closed");
    const QString notHttp = QStringLiteral("The server's answer is not HTTP.");
    const auto ok = [](const QString& text) { return GrokChat::Record{"assistant", text, false, false}; };
    struct Case {
        const char* name;
        RawServer::Answer answer;
        GrokChat::Record line;
    };
    // The chunked row breaks its first size line between "\r" and "\n", adds an extension and a
    // trailer to be skipped, and keeps the connection open, so the zero chunk has to end the
    // answer. "Too large by its length" sends just 10 bytes and then waits, so the refusal has to
    // come from the header and not from the timeout. A row without a length or chunks ends where
    // the connection closes, which is a full answer there but a failure once a length was
    // promised.
    const Case cases[] = {
        {"by length, connection kept", {{head("200 OK", length) + json}, false}, ok("chunks and all")},
        {"by length, in pieces", {{head("200 OK", length), json.left(7), json.mid(7)}}, ok("chunks and all")},
        {"after an interim answer", {{head("100 Continue", ""), head("200 OK", length) + json}}, ok("chunks and all")},
        {"chunked, split mid-line",
         {{head("200 OK", "Transfer-Encoding: chunked\r\n") + "5;ext=1\r", "\n" + json.left(5) + "\r\n",
           QByteArray::number(json.size() - 5, 16) + "\r\n" + json.mid(5), "\r\n0\r\nX-Trailer: 1\r\n", "\r\n"},
          false},
         ok("chunks and all")},
        {"until close", {{head("200 OK", ""), json}}, ok("chunks and all")},
        {"error status with a message",
         {{head("401 Unauthorized", "Content-Length: " + QByteArray::number(error.size()) + "\r\n") + error}},
         GrokChat::answer(401, error)},
        {"error status, no JSON",
         {{head("502 Bad Gateway", ""), QByteArray(300, 'e')}},
         GrokChat::answer(502, QByteArray(300, 'e'))},
        {"too large, until close", {{head("200 OK", ""), huge}}, GrokChat::failure(GrokClient::tooLarge)},
        {"too large, chunked",
         {{head("200 OK", "Transfer-Encoding: chunked\r\n") + QByteArray::number(huge.size(), 16) + "\r\n", huge}},
         GrokChat::failure(GrokClient::tooLarge)},
        {"too large by its length",
         {{head("200 OK", "Content-Length: " + QByteArray::number(huge.size()) + "\r\n"), huge.left(10)}, false},
         GrokChat::failure(GrokClient::tooLarge)},
        {"closed mid-body", {{head("200 OK", length), json.left(10)}}, GrokChat::failure(closedEarly)},
        {"closed before answering", {{}}, GrokChat::failure(closedSilent)},
        {"no HTTP", {{"SSH-2.0-OpenSSH_9.2\r\n\r\n"}}, GrokChat::failure(notHttp)},
        {"silent", {{}, false}, GrokChat::failure(GrokClient::timedOut)},
    };
    for (const Case& c : cases) {
        RawServer server;
        server.answer(c.answer);
        // Short because the silent row waits it out in full, yet long beside the 5 ms between
        // pieces.
        GrokClient client(at(server.url(), 500));
        const GrokChat::Record line = exchange(client);
        // Compared whole, shown by their beginnings: a failure must not print megabytes.
        EXPECT_TRUE(line == c.line) << c.name << ": " << line.text.left(120).toStdString();
    }
}

TEST(GrokClient, ANetworkFailureIsALineWithoutTheKey)
{
    // A free port is taken and its listener closed at the end of the block, which leaves an
    // address where nothing is expected to listen when the client connects.
    quint16 port = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        port = gone.serverPort();
    }
    GrokClient client(at(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    const GrokChat::Record line = exchange(client);
    // The wording comes from the network layer, so the test checks the form: marked as an error,
    // the warning sign and a blank in front, and some text after them.
    EXPECT_TRUE(line.error);
    EXPECT_TRUE(line.text.startsWith(QStringLiteral("\u26A0 "))) << line.text.toStdString();
    EXPECT_GT(line.text.size(), 4) << "says what went wrong";
    EXPECT_FALSE(line.text.contains(QStringLiteral("k3y")));
}

// A key pasted with a line break would end the Authorization header and start one of its own.
TEST(GrokClient, AKeyWithALineBreakSendsNothing)
{
    // This server would give a proper answer, so an error line has to come from the client's own
    // refusal.
    RawServer server;
    server.answer({{head("200 OK", "") + answerJson("no")}});
    GrokClient client(at(server.url()));
    const GrokChat::Record line = exchange(client, {{"user", "hi"}}, QStringLiteral("xai-k3y\r\nX-Injected: 1"));
    EXPECT_TRUE(line.error);
    EXPECT_FALSE(line.text.contains(QStringLiteral("k3y")));
    // Lets the event loop run a little longer; a request still on its way would otherwise not be
    // in the list yet.
    TestLoop::spin(50);
    EXPECT_TRUE(server.requests.isEmpty());
}

// Over https the server's certificate is checked as usual: one nobody vouches for gets no request.
TEST(GrokClient, HttpsSendsOnlyToAVerifiedServer)
{
    FeedHttpsServer server([](const QString&) { return FeedHttpsServer::Response{200, answerJson("secure")}; });
    // This client's settings name no extra certificate, so it has no ground to accept the one the
    // server shows.
    GrokClient stranger(at(server.url(QString())));
    const GrokChat::Record refused = exchange(stranger);
    EXPECT_TRUE(refused.error);
    EXPECT_FALSE(refused.text.contains(QStringLiteral("k3y")));
    // The refusal has to come before the request goes out, as the key travels in its header.
    EXPECT_TRUE(server.requests.isEmpty());

    GrokClient::Config trusted = at(server.url(QString()));
    // Adds the server's own certificate to this client's settings, so the same address now passes
    // the check that failed above.
    trusted.extraCertificates = {server.certificate()};
    GrokClient client(trusted);
    EXPECT_EQ(exchange(client), (GrokChat::Record{"assistant", "secure", false, false}));
    // Just the second client's request is there, so the refused attempt left nothing on the
    // server.
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].header("Authorization"), "Bearer xai-k3y");
}
