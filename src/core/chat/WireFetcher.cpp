/*
 * Works through a list of feeds with one request in flight per run. fetch puts the feeds, the
 * callbacks and the growing result into a shared Run; next starts one request and returns, and
 * that request's finished handler records headlines or an error and calls next again until the
 * index passes the end. The lambdas' shared pointers keep the run and each reply's body and flags
 * alive between events. A list with nothing to request reaches `done` before fetch returns.
 */
#include "core/chat/WireFetcher.h"

#include "core/chat/FeedTitleParser.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

namespace {

const QString firewall = QStringLiteral("can't connect — if a firewall blocks QuorTerm's outgoing connections, "
                                        "allow them to use feeds (lore mode works offline)");

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme().toLower() == QLatin1String("https");
}

} // namespace

// State of one fetch call. Each call makes its own, so overlapping calls do not mix their results.
struct WireFetcher::Run {
    QList<QUrl> feeds;
    int index = 0;
    Result result;
    Done done;
    Done progress;
};

WireFetcher::WireFetcher(QList<QSslCertificate> extraCertificates, QObject* parent, int requestLimit)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_extra(std::move(extraCertificates)),
      m_requestLimit(requestLimit)
{
    // No cookie jar is consulted (the requests switch cookies off) and no cache is installed.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// Codes not listed end as "network error", so a caller can append the text without checking for an
// empty one.
QString WireFetcher::reason(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("offline");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("timed out");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("TLS certificate problem");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("HTTPS required");
    case QNetworkReply::ConnectionRefusedError:
        return firewall;
    default:
        return QStringLiteral("network error");
    }
}

void WireFetcher::fetch(const QList<QUrl>& feeds, Done done, Done progress)
{
    auto run = std::make_shared<Run>();
    run->feeds = feeds;
    run->done = std::move(done);
    run->progress = std::move(progress);
    next(run);
}

void WireFetcher::next(std::shared_ptr<Run> run)
{
    while (run->index < run->feeds.size() && !isHttps(run->feeds[run->index]))
        ++run->index;
    if (run->index >= run->feeds.size()) {
        // Moved to a local so that the callback and whatever it captured are released when this
        // call returns, even if a reply's handler still holds the run.
        const Done done = std::move(run->done);
        if (done)
            done(run->result);
        return;
    }
    // The callback sees the run's live result by reference and must copy what it wants to keep.
    if (run->index > 0 && run->progress)
        run->progress(run->result);
    // The index moves on before the request starts, so the finished handler's call to next takes
    // the following feed.
    const QUrl url = run->feeds[run->index++];
    const QString host = url.host().isEmpty() ? QStringLiteral("feed") : url.host();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", accept);
    request.setTransferTimeout(silenceLimitMs);
    if (!m_extra.isEmpty()) {
        // The extra certificates join a copy of the default configuration, so the system's own
        // authorities still count.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extra);
        request.setSslConfiguration(tls);
    }

    QNetworkReply* reply = m_network->get(request);
    auto body = std::make_shared<QByteArray>();
    auto capped = std::make_shared<bool>(false);
    // A server that sends a byte now and then never falls silent: the whole request has a limit.
    auto late = std::make_shared<bool>(false);
    // With the reply as its context, the timer's call is dropped once the reply is deleted and
    // cannot abort a dead object.
    QTimer::singleShot(m_requestLimit, reply, [reply, late] {
        *late = true;
        // abort() emits finished, whose handler reads the flag, so the flag has to be set first.
        reply->abort();
    });
    // Each read asks only for the room left, so the body never grows past maxBytes however much
    // has arrived.
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, capped] {
        if (*capped)
            return;
        *body += reply->read(FeedTitleParser::maxBytes - body->size());
        // Stop the transfer at the cap: the parser reads no further anyway.
        if (body->size() >= FeedTitleParser::maxBytes) {
            *capped = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, run, host, body, capped, late] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // Picks up bytes that came in after the last readyRead. An aborted reply is already closed
        // and is not read.
        if (!*capped && reply->isOpen())
            *body += reply->read(FeedTitleParser::maxBytes - body->size());
        Result& result = run->result;
        // The order of these checks decides the message. Lateness comes first: a status of 200 may
        // already have arrived, and the cut-off body would otherwise go to the parser. Reaching
        // the cap also ends in an abort error, but that one is let through as a normal end.
        if (*late) {
            result.errors << host + QStringLiteral(": ") + reason(QNetworkReply::TimeoutError);
        } else if (error == QNetworkReply::InsecureRedirectError) {
            result.errors << host + QStringLiteral(": redirected off HTTPS");
        } else if (error != QNetworkReply::NoError && !*capped && !status.isValid()) {
            // A transfer time-out surfaces as a cancelled request.
            result.errors << host + QStringLiteral(": ") +
                                 reason(error == QNetworkReply::OperationCanceledError ? QNetworkReply::TimeoutError
                                                                                       : error);
        } else if (const int code = status.toInt(); code < 200 || code > 299) {
            // An HTTP refusal sets a network error too, but its valid status brings it here: a 404
            // reads "HTTP 404" after the host.
            result.errors << host + QStringLiteral(": HTTP ") + QString::number(code);
        } else if (!isHttps(reply->url())) {
            // reply->url() is the address after redirects, so this judges where the body really
            // came from.
            result.errors << host + QStringLiteral(": redirected off HTTPS");
        } else {
            const QStringList titles = FeedTitleParser::titles(*body, titlesPerFeed);
            if (titles.isEmpty())
                result.errors << host + QStringLiteral(": no headlines (not RSS/Atom?)");
            else
                result.headlines << titles;
        }
        // Last, because with no feeds left it hands the result to `done` at once.
        next(run);
    });
}
