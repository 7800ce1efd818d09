#pragma once
// An HTTPS server on 127.0.0.1 for the feed tests, with a fresh self-signed certificate: each request's
// path is answered from a handler that chooses the status, extra headers and body, and may keep the
// connection open after a partial body (a peer that would send more than a client should read).
#include "support/UpdateFeedServer.h"

#include <QFile>
#include <QSslServer>
#include <QTemporaryDir>
#include <functional>
#include <memory>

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

private:
    void serve()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                if (request->contains("\r\n\r\n"))
                    return;
                *request += socket->readAll();
                if (!request->contains("\r\n\r\n"))
                    return;
                const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
                const QString path = line.size() >= 2 ? QString::fromLatin1(line[1]) : QString();
                paths << path;
                const Response r = m_handler(path);
                const qint64 length = r.claimedLength > 0 ? r.claimedLength : r.body.size();
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n" + r.headers +
                                   "Content-Type: application/xml\r\nConnection: close\r\nContent-Length: " +
                                   QByteArray::number(length) + "\r\n\r\n" + r.body;
                socket->write(reply);
                if (r.claimedLength == 0)
                    socket->disconnectFromHost();
            });
        }
    }

    QTemporaryDir m_dir;
    Handler m_handler;
    QSslServer m_server;
    QSslCertificate m_certificate;
};
