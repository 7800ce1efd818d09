#include "core/chat/GrokClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

// Set on a reply given up because its answer grew past the limit.
constexpr const char* tooLargeMark = "quortermTooLarge";

} // namespace

GrokClient::GrokClient(Config config, QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_config(std::move(config))
{
}

QNetworkReply* GrokClient::send(const QString& key, const QString& model, const QList<GrokChat::Message>& messages)
{
    QUrl url = m_config.baseURL;
    url.setPath(path);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(m_config.timeoutMs);
    // Nothing about the conversation is kept on disk or sent again: no cookies, no cache, no redirects.
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!m_config.extraCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_config.extraCertificates);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = m_network->post(request, GrokChat::requestBody(model, messages));
    // However long an answer, what is held of it stays bounded.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > GrokChat::answerBytes && !reply->property(tooLargeMark).toBool()) {
            reply->setProperty(tooLargeMark, true);
            reply->abort();
        }
    });
    return reply;
}

GrokChat::Record GrokClient::lineFor(QNetworkReply& reply)
{
    return lineWork(reply)();
}

std::function<GrokChat::Record()> GrokClient::lineWork(QNetworkReply& reply)
{
    if (reply.property(tooLargeMark).toBool())
        return [] { return GrokChat::failure(tooLarge); };
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No answer at all. The transfer timer cancels the reply; the waiter that cancels it stops reading.
        const QNetworkReply::NetworkError error = reply.error();
        const GrokChat::Record line =
            error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError
                ? GrokChat::failure(timedOut)
                : GrokChat::failure(reply.errorString());
        return [line] { return line; };
    }
    return [status = status.toInt(), body = reply.readAll()] { return GrokChat::answer(status, body); };
}
