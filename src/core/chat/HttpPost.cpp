/*
 * Drives one request through a socket and a small state machine that reads the answer as it
 * arrives. The constructor checks the request and connects, sendRequest() writes once the
 * connection is ready, and each arrival goes through receive() into m_in, from where parse() moves
 * it phase by phase into m_body. Time-out, abort, socket error, bad framing and success all meet
 * in finish(), which takes effect once; m_end then tells the callers up the stack to stop.
 */
#include "core/chat/HttpPost.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// The status line and headers of an answer, and one chunk-size or trailer line, are short; a server
// that sends more is not one to wait for.
constexpr qsizetype headLimit = 64 * 1024;
constexpr qsizetype lineLimit = 4 * 1024;
// What one arrival takes from the socket at most: a long answer comes in as many short steps of the
// event loop (decrypting and copying a few hundred KiB each), never one that holds the window.
constexpr qint64 readStep = 256 * 1024;

const QString closedEarly = QStringLiteral("The server closed the connection before the whole answer arrived.");
const QString closedSilent = QStringLiteral("Connection closed");
const QString notHttp = QStringLiteral("The server's answer is not HTTP.");

bool holdsLineBreak(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

} // namespace

// A request refused here still ends through finish(), whose signal is queued, so a caller that
// connects to `finished` right after construction hears of the failure too.
HttpPost::HttpPost(Request request, QObject* parent) : QObject(parent), m_request(std::move(request))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_request.idleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] { finish(End::timedOut); });

    const QUrl& url = m_request.url;
    const bool tls = url.scheme() == QLatin1String("https");
    if (!tls && url.scheme() != QLatin1String("http")) {
        finish(End::failed, QStringLiteral("Only http and https addresses can be used."));
        return;
    }
    if (url.host().isEmpty()) {
        finish(End::failed, QStringLiteral("The address names no host."));
        return;
    }
    for (const auto& [name, value] : m_request.headers)
        if (holdsLineBreak(name) || holdsLineBreak(value)) {
            // A line break would end the header and start another of the sender's choosing.
            finish(End::failed, QStringLiteral("A header of the request holds a line break; nothing was sent."));
            return;
        }

    auto* socket = new QSslSocket(this);
    m_socket = socket;
    // The cap makes the socket hold no more than this until it is read, which is what bounds the
    // readAll() in receive().
    socket->setReadBufferSize(readStep);
    if (tls && !m_request.extraCertificates.isEmpty()) {
        QSslConfiguration config = socket->sslConfiguration();
        config.addCaCertificates(m_request.extraCertificates);
        socket->setSslConfiguration(config);
    }
    // Over TLS the request waits for `encrypted`, not `connected`, so its headers and body are
    // written only after the handshake is complete.
    connect(socket, tls ? &QSslSocket::encrypted : &QAbstractSocket::connected, this, &HttpPost::sendRequest);
    connect(socket, &QIODevice::readyRead, this, &HttpPost::receive);
    connect(socket, &QIODevice::bytesWritten, this, [this] { m_idle.start(); });
    connect(socket, &QAbstractSocket::disconnected, this, &HttpPost::closed);
    // A close by the server is reported as an error too, yet it is the regular end of a body
    // without a length, so closed() judges it by the phase.
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            closed();
        else
            finish(End::failed, socket->errorString());
    });
    m_idle.start();
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    if (tls)
        socket->connectToHostEncrypted(url.host(), port);
    else
        socket->connectToHost(url.host(), port);
}

HttpPost::~HttpPost()
{
    if (m_socket) {
        // Disconnected first: abort() can emit signals, whose slots would run finish() on an
        // object being destroyed.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void HttpPost::abort()
{
    finish(End::aborted);
}

void HttpPost::sendRequest()
{
    m_idle.start();
    const QUrl& url = m_request.url;
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without brackets, but the header needs them: ::1 on port 8080
    // becomes [::1]:8080. The scheme's default port is left out.
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());

    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : m_request.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(m_request.body.size()) + "\r\n\r\n";
    m_socket->write(head + m_request.body);
}

void HttpPost::receive()
{
    if (m_end != End::running || !m_socket)
        return;
    m_idle.start();
    m_in += m_socket->readAll();
    if (!parse())
        return;
    // Only what no phase could use yet stays: a line still coming in.
    m_in.remove(0, m_pos);
    m_pos = 0;
}

void HttpPost::closed()
{
    if (m_end != End::running)
        return;
    // Bytes may still wait in the socket when the close is reported; they are parsed first, as
    // they can complete the answer.
    receive();
    if (m_end != End::running)
        return;
    // Without a length or chunks the close itself marks the end of the body; in the other phases
    // something is still owed.
    if (m_phase == Phase::untilClose)
        finish(End::answered);
    else
        finish(End::failed, m_status == 0 ? closedSilent : closedEarly);
}

bool HttpPost::takeBody(qsizetype count)
{
    m_body.append(m_in.constData() + m_pos, count);
    m_pos += count;
    if (m_body.size() > m_request.bodyLimit) {
        finish(End::tooLarge);
        return false;
    }
    return true;
}

bool HttpPost::parse()
{
    while (m_end == End::running) {
        const qsizetype available = m_in.size() - m_pos;
        switch (m_phase) {
        case Phase::head: {
            const qsizetype end = m_in.indexOf("\r\n\r\n", m_pos);
            if (end < 0) {
                if (available > headLimit)
                    finish(End::failed, notHttp);
                return m_end == End::running;
            }
            if (!parseHead(end))
                return false;
            break;
        }
        case Phase::fixedBody:
        case Phase::chunkData: {
            const qsizetype count = qsizetype(std::min<qint64>(m_left, available));
            // m_left is above 0 in both phases, since a zero length or chunk size never enters
            // them, so 0 here means that nothing more has arrived.
            if (count == 0)
                return true;
            if (!takeBody(count))
                return false;
            m_left -= count;
            if (m_left == 0) {
                if (m_phase == Phase::fixedBody)
                    finish(End::answered);
                else
                    m_phase = Phase::chunkEnd;
            }
            break;
        }
        case Phase::untilClose:
            return available == 0 || takeBody(available);
        case Phase::chunkSize:
        case Phase::chunkEnd:
        case Phase::trailers: {
            const qsizetype end = m_in.indexOf("\r\n", m_pos);
            if (end < 0) {
                if (available > lineLimit)
                    finish(End::failed, notHttp);
                return m_end == End::running;
            }
            const QByteArray line = m_in.mid(m_pos, end - m_pos);
            m_pos = end + 2;
            if (m_phase == Phase::chunkEnd) {
                if (line.isEmpty())
                    m_phase = Phase::chunkSize;
                else
                    finish(End::failed, notHttp);
            } else if (m_phase == Phase::trailers) {
                if (line.isEmpty())
                    finish(End::answered);
            } else {
                const qsizetype extension = line.indexOf(';');
                const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
                bool ok = false;
                // Fifteen hex digits stay below 2^60, so the conversion cannot overflow; a longer
                // number counts as bad framing. An extension has been cut off by now: 1a;x=y means
                // 26 bytes.
                const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
                if (!ok || size < 0) {
                    finish(End::failed, notHttp);
                } else if (size > m_request.bodyLimit - m_body.size()) {
                    // The size is compared with the room left, not added to what is held, so a
                    // huge one cannot overflow, and the post ends before any of the chunk is
                    // copied.
                    finish(End::tooLarge);
                } else {
                    m_left = size;
                    m_phase = size == 0 ? Phase::trailers : Phase::chunkData;
                }
            }
            break;
        }
        case Phase::done:
            return false;
        }
    }
    return false;
}

bool HttpPost::parseHead(qsizetype end)
{
    const QList<QByteArray> lines = m_in.mid(m_pos, end - m_pos).split('\n');
    m_pos = end + 4;
    const QByteArray statusLine = lines.value(0).trimmed();
    // "HTTP/1.1 200 OK": the version, a space, three digits, then a space and a reason or nothing.
    bool ok = statusLine.size() >= 12 && statusLine.startsWith("HTTP/1.") && statusLine[8] == ' ' &&
              (statusLine.size() == 12 || statusLine[12] == ' ');
    const int status = ok ? statusLine.mid(9, 3).toInt(&ok) : 0;
    if (!ok || status < 100) {
        finish(End::failed, notHttp);
        return false;
    }
    // An interim answer (100 Continue) is followed by the real one.
    if (status < 200)
        return true;
    // Set only for a final answer: after an interim one the phase is still head, and a close then
    // still counts as silent.
    m_status = status;

    qint64 length = -1;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            chunked = value.toLower().endsWith("chunked");
        } else if (name == "content-length") {
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                finish(End::failed, notHttp);
                return false;
            }
        }
    }
    // These two have no body whatever their headers say, so waiting for one could end in a
    // time-out.
    if (status == 204 || status == 304) {
        finish(End::answered);
        return false;
    }
    if (chunked) {
        m_phase = Phase::chunkSize;
    } else if (length >= 0) {
        if (length > m_request.bodyLimit) {
            finish(End::tooLarge);
            return false;
        }
        // The limit was checked above, so the length a server names cannot reserve more than
        // bodyLimit.
        m_body.reserve(length);
        m_left = length;
        m_phase = Phase::fixedBody;
        if (length == 0) {
            finish(End::answered);
            return false;
        }
    } else {
        m_phase = Phase::untilClose;
    }
    return true;
}

void HttpPost::finish(End end, const QString& error)
{
    // The first end wins: a time-out or abort after the answer changes nothing and emits no second
    // signal.
    if (m_end != End::running)
        return;
    m_end = end;
    m_error = error;
    m_phase = Phase::done;
    m_idle.stop();
    m_in.clear();
    m_pos = 0;
    if (end != End::answered)
        m_body.clear();
    if (QSslSocket* socket = m_socket) {
        m_socket = nullptr;
        // Cut loose before abort(), whose own signals would otherwise come back into this object;
        // deleteLater() is used because the call may come from one of this socket's signals.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    // Never from inside the caller's own call or a socket's signal.
    QMetaObject::invokeMethod(this, &HttpPost::finished, Qt::QueuedConnection);
}
