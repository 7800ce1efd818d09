// A 20,000,000-character Grok answer from an HTTPS server on 127.0.0.1 (run on a thread of its own, so
// its writing is no part of the window's time): the longest the event loop went without turning while
// the answer was read, parsed and cut as the chat panel does ("stall"), the most CPU time the window's
// thread spent between two turns ("cpu", which machine load does not inflate), and the exchange's time.
//
//   QT_QPA_PLATFORM=offscreen build/bench/grok_answer_bench [answers]
#include "core/base/Run.h"
#include "core/chat/GrokClient.h"
#include "core/chat/HttpPost.h"
#include "support/FeedHttpsServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

qint64 threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int answers = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString text = QStringLiteral("0123456789 ").repeated(20000000 / 11 + 1).left(20000000);
    const QJsonObject message{{"role", "assistant"}, {"content", text}};
    const QByteArray body = QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}})
                                .toJson(QJsonDocument::Compact);

    QThread serverThread;
    QObject serverSide;
    serverSide.moveToThread(&serverThread);
    serverThread.start();
    FeedHttpsServer* server = nullptr;
    QMetaObject::invokeMethod(
        &serverSide,
        [&] {
            server = new FeedHttpsServer([&body](const QString&) {
                FeedHttpsServer::Response r{200, body};
                r.contentType = "application/json";
                return r;
            });
        },
        Qt::BlockingQueuedConnection);

    GrokClient::Config config;
    config.baseURL = server->url(QString());
    config.extraCertificates = {server->certificate()};
    GrokClient client(config);

    for (int i = 0; i < answers; ++i) {
        QElapsedTimer clock, beat;
        qint64 longest = 0, busiestUs = 0, cpuAt = threadCpuUs();
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, beat.restart());
            const qint64 now = threadCpuUs();
            busiestUs = std::max(busiestUs, now - cpuAt);
            cpuAt = now;
        });
        bool done = false;
        qsizetype kept = 0;
        clock.start();
        beat.start();
        ticker.start();
        HttpPost* post = client.send(QStringLiteral("key"), GrokChat::defaultModel, {{"user", "long"}});
        QObject::connect(post, &HttpPost::finished, [&, post] {
            std::function<GrokChat::Record()> line = GrokClient::lineWork(*post);
            post->deleteLater();
            Run::offMain<GrokChat::Record>(
                &client, [line] { return GrokChat::kept(line()); },
                [&](const GrokChat::Record& r) {
                    kept = r.text.size();
                    done = true;
                });
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ticker.stop();
        std::printf("answer %d: stall %lld ms, cpu %.1f ms, exchange %lld ms, %lld characters kept\n", i + 1,
                    static_cast<long long>(std::max(longest, beat.elapsed())), busiestUs / 1000.0,
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(kept));
    }
    QMetaObject::invokeMethod(
        &serverSide, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
