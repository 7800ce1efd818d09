// Plays a server answering the AI chat's post (HttpPost) on 127.0.0.1 with arbitrary bytes, in two
// pieces the first byte splits, then closing the connection. Whatever it sends, the post ends exactly
// once and not `running`; a whole answer has a real status and a body within the limit.
#include "core/chat/HttpPost.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr qint64 bodyLimit = 64 * 1024;
const QByteArray requestBody = "{\"messages\":[]}";

QTcpServer& server()
{
    static int argc = 1;
    static char name[] = "http_post_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTcpServer listening;
    if (!listening.isListening())
        require(listening.listen(QHostAddress::LocalHost));
    return listening;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTcpServer& listening = server();
    if (size == 0)
        return 0;
    const QByteArray answer(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype split = answer.size() * data[0] / 255;

    QObject scope;
    QEventLoop loop;
    QObject::connect(&listening, &QTcpServer::newConnection, &scope, [&] {
        QTcpSocket* peer = listening.nextPendingConnection();
        if (!peer)
            return;
        peer->setParent(&scope);
        // The answer follows the whole request, as a server's does; then the server closes.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(peer, &QIODevice::readyRead, &scope, [&, peer, request] {
            *request += peer->readAll();
            if (!request->endsWith("\r\n\r\n" + requestBody))
                return;
            peer->write(answer.left(split));
            peer->flush();
            QTimer::singleShot(1, peer, [&, peer] {
                peer->write(answer.mid(split));
                peer->disconnectFromHost();
            });
        });
    });

    HttpPost::Request request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(listening.serverPort()));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = requestBody;
    request.idleMs = 5000;
    request.bodyLimit = bodyLimit;
    HttpPost post(request);
    int finished = 0;
    QObject::connect(&post, &HttpPost::finished, &scope, [&] {
        ++finished;
        loop.quit();
    });
    if (post.end() == HttpPost::End::running)
        loop.exec();
    // Whatever else was queued runs now: a second `finished` would show.
    QCoreApplication::processEvents();
    require(finished == 1);
    require(post.end() != HttpPost::End::running && post.end() != HttpPost::End::timedOut);
    if (post.end() == HttpPost::End::answered) {
        require(post.status() >= 200 && post.status() <= 999);
        require(post.takeBody().size() <= bodyLimit);
    }
    if (post.end() == HttpPost::End::failed)
        require(!post.errorString().isEmpty());
    return 0;
}
