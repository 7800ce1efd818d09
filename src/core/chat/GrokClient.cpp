#include "core/chat/GrokClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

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
    return m_network->post(request, GrokChat::requestBody(model, messages));
}

GrokChat::Record GrokClient::lineFor(QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // No answer at all. The transfer timer cancels the reply; the waiter that cancels it stops reading.
        const QNetworkReply::NetworkError error = reply.error();
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            return GrokChat::failure(timedOut);
        return GrokChat::failure(reply.errorString());
    }
    return GrokChat::answer(status.toInt(), reply.readAll());
}
