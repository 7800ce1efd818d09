#pragma once
// One HTTP/1.1 POST on a connection of its own, carrying exactly the headers it is given: a general
// network stack adds its own (an agent name, accepted encodings and languages) that the request must
// not send. Host and Content-Length, which the framing needs, are the only ones added. The answer is
// read by its Content-Length, in chunks, or until the server closes; https verifies the certificate as
// usual. It runs on the thread that made it and never blocks it: each step reads a bounded amount.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <utility>

class QSslSocket;

class HttpPost : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl url; // http or https
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int idleMs = 60000;                       // with no byte moving for this long the post fails
        qint64 bodyLimit = 32 * 1024 * 1024;      // a longer answer is given up
        QList<QSslCertificate> extraCertificates; // trusted besides the system's
    };

    enum class End {
        running,
        answered, // a whole answer arrived: status() and body()
        failed,   // no whole answer: errorString()
        timedOut,
        tooLarge,
        aborted,
    };

    // Starts at once; `finished` follows exactly once, from the event loop.
    explicit HttpPost(Request request, QObject* parent = nullptr);
    ~HttpPost() override;

    End end() const { return m_end; }
    // The answer's status, 0 before its status line arrived.
    int status() const { return m_status; }
    // What the failure was, for a post that ended `failed`.
    QString errorString() const { return m_error; }
    // The answer's body, handed over once.
    QByteArray takeBody() { return std::exchange(m_body, {}); }

    // Gives up: the connection closes and the post ends `aborted`.
    void abort();

signals:
    void finished();

private:
    enum class Phase { head, fixedBody, chunkSize, chunkData, chunkEnd, trailers, untilClose, done };

    void sendRequest();
    void receive();
    void closed();
    // Consumes what it can of m_in from `pos`; false once the post has ended.
    bool parse();
    bool parseHead(qsizetype end);
    bool takeBody(qsizetype count);
    void finish(End end, const QString& error = {});

    Request m_request;
    QPointer<QSslSocket> m_socket;
    QTimer m_idle;
    QByteArray m_in; // received, not yet parsed
    qsizetype m_pos = 0;
    Phase m_phase = Phase::head;
    qint64 m_left = 0; // bytes of the fixed body or of the current chunk still to come
    int m_status = 0;
    QByteArray m_body;
    QString m_error;
    End m_end = End::running;
};
