#pragma once
// Sends one chat-completions request to xAI over HTTPS and hands back the text of the transcript line
// it ends with. The base address, the idle time-out and extra trusted certificates are the client's
// settings (the program uses xAI's host; tests a server of their own on 127.0.0.1). The key is only put
// in the Authorization header: no log line or error text ever carries it. The request carries no header
// but the key, the body's type and what HTTP itself needs.
#include "core/chat/GrokChat.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>
#include <functional>

class HttpPost;

class GrokClient : public QObject {
    Q_OBJECT
public:
    static inline const QString path = QStringLiteral("/v1/chat/completions");

    struct Config {
        QUrl baseURL = QUrl(QStringLiteral("https://api.x.ai"));
        int timeoutMs = 60000; // with no data moving for this long the request fails
        QList<QSslCertificate> extraCertificates;
    };

    explicit GrokClient(Config config, QObject* parent = nullptr);

    const Config& config() const { return m_config; }

    // Starts the POST and returns it, owned by this client. Whoever waits for it reads its line with
    // lineFor() on `finished`, and aborts it when it stops waiting.
    HttpPost* send(const QString& key, const QString& model, const QList<GrokChat::Message>& messages);

    // The transcript line of a finished post: the answer, the service's error, or the transfer's.
    static GrokChat::Record lineFor(HttpPost& post);
    // The same in two halves: the answer is taken from the post now, and the returned work, which may run
    // on any thread, reads the line from it (a long answer takes a while to parse).
    static std::function<GrokChat::Record()> lineWork(HttpPost& post);

    static inline const QString timedOut = QStringLiteral("The request timed out.");
    static inline const QString tooLarge = QStringLiteral("The answer was too large to read (over 32 MB).");

private:
    Config m_config;
};
