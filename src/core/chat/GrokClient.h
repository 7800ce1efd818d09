#pragma once
// Sends one chat-completions request to xAI over HTTPS and hands back the text of the transcript line
// it ends with. The base address, the idle time-out and extra trusted certificates are the client's
// settings (the program uses xAI's host; tests a server of their own on 127.0.0.1). The key is only put
// in the Authorization header: no log line or error text ever carries it.
#include "core/chat/GrokChat.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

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

    // Starts the POST and returns its reply, owned by this client's network manager. Whoever waits for
    // it reads its line with lineFor() on `finished`, and aborts it when it stops waiting.
    QNetworkReply* send(const QString& key, const QString& model, const QList<GrokChat::Message>& messages);

    // The transcript line of a finished reply: the answer, the service's error, or the transfer's.
    static GrokChat::Record lineFor(QNetworkReply& reply);
    // The same in two halves: what the reply holds is taken now, and the returned work, which may run on
    // any thread, reads the line from it (a long answer takes a while to parse).
    static std::function<GrokChat::Record()> lineWork(QNetworkReply& reply);

    static inline const QString timedOut = QStringLiteral("The request timed out.");
    static inline const QString tooLarge = QStringLiteral("The answer was too large to read (over 32 MB).");

private:
    QNetworkAccessManager* m_network;
    Config m_config;
};
