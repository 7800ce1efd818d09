#pragma once
// Fetches the wire's feeds one after another over HTTPS, without cookies or cache, and turns each feed
// into up to 15 headlines or exactly one short error line. Redirects never lower security: a hop to
// plain http is refused before any request goes out in clear. Bodies stop downloading at the parser's cap.
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslCertificate>
#include <QStringList>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

class WireFetcher : public QObject {
    Q_OBJECT
public:
    struct Result {
        QStringList headlines;
        QStringList errors;
    };
    using Done = std::function<void(const Result&)>;

    static constexpr int titlesPerFeed = 15;
    // The most one feed's request may take from start to end, however steadily a server drips bytes;
    // and the longest a request may stay silent.
    static constexpr int requestLimitMs = 20000;
    static constexpr int silenceLimitMs = 60000;
    static inline const QByteArray accept =
        "application/rss+xml, application/atom+xml, application/xml;q=0.9, */*;q=0.1";

    // `extraCertificates` are trusted besides the system's (tests serve feeds with their own certificate).
    // `requestLimit` replaces requestLimitMs (tests).
    explicit WireFetcher(QList<QSslCertificate> extraCertificates = {}, QObject* parent = nullptr,
                         int requestLimit = requestLimitMs);

    // Fetches `feeds` in order and calls `done` once, on this object's thread, with all headlines and
    // error lines. Never fails; every failure becomes an error line. `progress`, when given, gets the
    // result so far after each feed but the last, so what has arrived can show while a slow feed runs.
    void fetch(const QList<QUrl>& feeds, Done done, Done progress = {});

    // The short reason shown for a transport failure.
    static QString reason(QNetworkReply::NetworkError error);

private:
    struct Run;
    void next(std::shared_ptr<Run> run);

    QNetworkAccessManager* m_network;
    QList<QSslCertificate> m_extra;
    int m_requestLimit;
};
