#pragma once
// An HTTPS server on 127.0.0.1 for the tests of web clients, with a fresh self-signed certificate: each
// request (method, path, headers, body) is recorded and answered from a handler that chooses the
// status, extra headers and body, and may keep the connection open after a partial body (a peer that
// would send more than a client should read) or hold the request unanswered until answerHeld().
#include "support/LocalHttpServer.h"
#include "support/UpdateFeedServer.h"

#include <QFile>
#include <QPointer>
#include <QSslServer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <utility>

class FeedHttpsServer : public QObject {
public:
    struct Response {
        Response(int status = 200, QByteArray body = {}, QByteArray headers = {}, qint64 claimedLength = 0)
            : status(status), body(std::move(body)), headers(std::move(headers)), claimedLength(claimedLength)
        {
        }
        int status;
        QByteArray body;
        QByteArray headers; // "Name: value\r\n" lines
        // Announce this length instead of the body's and never close (0: the body's own).
        qint64 claimedLength;
        // Answer nothing for now (see answerHeld).
        bool hold = false;
        // When positive: the body goes out one byte every this many milliseconds (a slow-drip feed).
        int dripMs = 0;
        QByteArray contentType = "application/xml";
    };
    struct Request {
        QByteArray method;
        QString path;
        QList<std::pair<QByteArray, QByteArray>> headers; // as sent, in order
        QByteArray body;
        QByteArray header(const QByteArray& name) const
        {
            for (const auto& [n, v] : headers)
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    return v;
            return {};
        }
    };
    using Handler = std::function<Response(const QString& path)>;

    explicit FeedHttpsServer(Handler handler) : m_handler(std::move(handler))
    {
        m_server.setSslConfiguration(UpdateFeedServer::selfSignedTls(m_dir.path(), m_certificate));
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { serve(); });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0)) << m_server.errorString().toStdString();
    }

    QSslCertificate certificate() const { return m_certificate; }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    QStringList paths;
    QList<Request> requests;

    // Answers the held requests whose connections are still open; returns how many it answered.
    int answerHeld(const Response& r)
    {
        int answered = 0;
        for (const QPointer<QTcpSocket>& socket : std::exchange(m_held, {}))
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                reply(*socket, r);
                ++answered;
            }
        return answered;
    }
    // Held requests whose client is still connected.
    int heldOpen() const
    {
        int open = 0;
        for (const QPointer<QTcpSocket>& socket : m_held)
            open += socket && socket->state() == QAbstractSocket::ConnectedState;
        return open;
    }

private:
    static void reply(QTcpSocket& socket, const Response& r)
    {
        const qint64 length = r.claimedLength > 0 ? r.claimedLength : r.body.size();
        socket.write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n" + r.headers + "Content-Type: " +
                     r.contentType + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(length) +
                     "\r\n\r\n" + (r.dripMs > 0 ? QByteArray() : r.body));
        if (r.dripMs > 0)
            Drip::start(&socket, r.body, r.dripMs);
        else if (r.claimedLength == 0)
            socket.disconnectFromHost();
    }

    void serve()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            auto done = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, done] {
                if (*done)
                    return;
                *request += socket->readAll();
                const qsizetype end = request->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request r;
                const QList<QByteArray> lines = request->left(end).split('\n');
                const QList<QByteArray> line = lines.value(0).trimmed().split(' ');
                r.method = line.value(0);
                r.path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
                qsizetype length = 0;
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon < 0)
                        continue;
                    const QByteArray name = lines[i].left(colon).trimmed(), value = lines[i].mid(colon + 1).trimmed();
                    r.headers.append({name, value});
                    if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                        length = value.toLongLong();
                }
                if (request->size() < end + 4 + length)
                    return; // the body is still coming
                r.body = request->mid(end + 4, length);
                *done = true;
                paths << r.path;
                requests << r;
                const Response response = m_handler(r.path);
                if (response.hold) {
                    m_held << QPointer<QTcpSocket>(socket);
                    return;
                }
                reply(*socket, response);
            });
        }
    }

    QTemporaryDir m_dir;
    Handler m_handler;
    QSslServer m_server;
    QSslCertificate m_certificate;
    QList<QPointer<QTcpSocket>> m_held;
};
