#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of code that fetches from web services: each request's
// target (path and query, as sent) is recorded and answered from a handler, one response per connection.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

// Writes `body` to `socket` one byte every `everyMs`, then closes; stops when the peer goes.
namespace Drip {
inline void start(QTcpSocket* socket, const QByteArray& body, int everyMs)
{
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(everyMs);
}
} // namespace Drip

class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        // Drops the connection without answering (a transport failure for the client).
        bool hangUp = false;
        // When positive: the body goes out one byte every this many milliseconds (a slow-drip peer).
        int dripMs = 0;
    };
    using Handler = std::function<Response(const QString& target)>;

    LocalHttpServer() { m_server.listen(QHostAddress::LocalHost, 0); }

    bool isListening() const { return m_server.isListening(); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    void setHandler(Handler handler)
    {
        m_handler = std::move(handler);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }

    // Every request target seen, in order ("/v1/search?name=Denver&count=1...").
    QStringList targets;

private:
    void serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& buffer = m_buffers[socket];
            buffer += socket->readAll();
            if (!buffer.contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
            const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
            m_buffers.remove(socket);
            targets << target;
            const Response response = m_handler ? m_handler(target) : Response{404, {}};
            if (response.hangUp) {
                socket->abort();
                return;
            }
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
            reply += "Content-Type: application/json\r\nConnection: close\r\n";
            reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
            if (response.dripMs > 0) {
                socket->write(reply);
                Drip::start(socket, response.body, response.dripMs);
                return;
            }
            reply += response.body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    Handler m_handler;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
