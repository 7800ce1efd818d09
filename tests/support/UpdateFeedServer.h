/*
 * Builds an appcast in memory and answers HTTP requests with it, so an update check can run
 * against real signatures and a real TLS handshake. A test passes items through a Signer, turns
 * them into XML with appcast() and hands the bytes to Server::respond(). Server::config() then
 * gives the client the server's address and certificate together with the signer's public key. The
 * server works from signals, so the thread it lives on must run an event loop while a client
 * waits. A failed openssl run is a non-fatal test failure, and the steps after it go on with empty
 * data.
 */
#pragma once
// A signed update feed served over HTTPS on 127.0.0.1 for the updater's tests. The signing key and the
// server's self-signed certificate are made with the openssl tool in a throwaway folder.
#include "platform/UpdateFeed.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace UpdateFeedServer {

// Runs openssl with `args`, feeding `input`; its standard output, or empty with a test failure.
inline QByteArray openssl(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    p.write(input);
    // Ends the tool's standard input once the buffered bytes are written; a command that reads to
    // end of file would otherwise wait until the time-out.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// An Ed25519 key pair for signing feed items.
class Signer {
public:
    explicit Signer(const QString& folder) : m_key(folder + QStringLiteral("/feed-key.pem"))
    {
        openssl({"genpkey", "-algorithm", "ed25519", "-out", m_key});
        const QByteArray der = openssl({"pkey", "-in", m_key, "-pubout", "-outform", "DER"});
        // The DER form is 44 bytes for Ed25519: a 12-byte header, then the 32 key bytes taken
        // here.
        m_public = der.right(32); // the raw key ends the SubjectPublicKeyInfo
    }
    QByteArray publicKey() const { return m_public; }
    QByteArray sign(const QByteArray& message) const
    {
        // The message goes through a file beside the key, overwritten by each call. It must be
        // closed before openssl runs, so that its buffered bytes are on disk.
        QFile file(m_key + QStringLiteral(".msg"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(message);
        file.close();
        return openssl({"pkeyutl", "-sign", "-inkey", m_key, "-rawin", "-in", file.fileName()});
    }
    // The item with its signature set.
    UpdateFeed::Item signedItem(UpdateFeed::Item item) const
    {
        // The parameter is a copy, so the caller's item stays as it was. Fields that
        // signedMessage() covers must have their final values before this point.
        item.signature = sign(UpdateFeed::signedMessage(item));
        return item;
    }

private:
    QString m_key;
    QByteArray m_public;
};

// An unsigned item; version "12" gives a download name ending in QuorTerm-12.tar.gz, while
// `display` does not enter the URL.
inline UpdateFeed::Item item(const QString& version, const QString& display)
{
    UpdateFeed::Item i;
    i.version = version;
    i.displayVersion = display;
    i.link = QStringLiteral("https://zelvane.studio/quorterm/download");
    i.enclosureURL = QStringLiteral("https://zelvane.studio/quorterm/QuorTerm-") + version + QStringLiteral(".tar.gz");
    i.length = 1234;
    return i;
}

// Writes the items in the order given and signs nothing; an empty list gives a channel without
// items.
inline QByteArray appcast(const std::vector<UpdateFeed::Item>& items)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:quor=\"" +
                     UpdateFeed::namespaceURI.toUtf8() + "\">\n<channel>\n<title>QuorTerm</title>\n";
    for (const UpdateFeed::Item& i : items) {
        xml += "<item>\n<title>QuorTerm " + i.displayVersion.toHtmlEscaped().toUtf8() + "</title>\n";
        xml += "<quor:version>" + i.version.toHtmlEscaped().toUtf8() + "</quor:version>\n";
        xml += "<quor:shortVersionString>" + i.displayVersion.toHtmlEscaped().toUtf8() + "</quor:shortVersionString>\n";
        xml += "<link>" + i.link.toHtmlEscaped().toUtf8() + "</link>\n";
        // Escaping also covers double quotes, which would end the attribute early. An item without
        // a signature still gets the attribute, with an empty value.
        xml += "<enclosure url=\"" + i.enclosureURL.toHtmlEscaped().toUtf8() + "\" length=\"" +
               QByteArray::number(i.length) + "\" type=\"application/octet-stream\" quor:edSignature=\"" +
               i.signature.toBase64() + "\"/>\n</item>\n";
    }
    return xml + "</channel>\n</rss>\n";
}

// A server-side TLS configuration with a fresh self-signed certificate for 127.0.0.1, made in `folder`;
// `certificate` receives it so clients can trust it.
inline QSslConfiguration selfSignedTls(const QString& folder, QSslCertificate& certificate)
{
    const QString key = folder + QStringLiteral("/tls-key.pem");
    const QString cert = folder + QStringLiteral("/tls-cert.pem");
    // The address is in subjectAltName because a client connecting by IP checks it there. -nodes
    // leaves the key unencrypted, so it loads below without a passphrase.
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
             "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    QFile c(cert), k(key);
    EXPECT_TRUE(c.open(QIODevice::ReadOnly) && k.open(QIODevice::ReadOnly));
    certificate = QSslCertificate(c.readAll());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(k.readAll(), QSsl::Ec));
    // Clients are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// Answers every request with the same status and body, over TLS with a fresh self-signed certificate
// for 127.0.0.1.
class Server : public QObject {
public:
    explicit Server(const QString& folder)
    {
        m_server.setSslConfiguration(selfSignedTls(folder, m_certificate));
        // QSslServer queues a connection only after its TLS handshake, so serve() gets sockets
        // ready for encrypted data.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { serve(); });
        // Port 0 lets the system pick a free port, which url() reads back.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0)) << m_server.errorString().toStdString();
    }

    // Applies to requests completed from now on; before the first call the reply is 200 with an
    // empty body.
    void respond(int status, const QByteArray& body)
    {
        m_status = status;
        m_body = body;
    }
    QSslCertificate certificate() const { return m_certificate; }
    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/appcast.xml").arg(m_server.serverPort())); }
    int requests() const { return m_requests; }
    QByteArray lastRequest() const { return m_lastRequest; }

    // A config that trusts this server and checks with `publicKey` as version `current`.
    UpdateFeed::Config config(const QByteArray& publicKey, const QString& current) const
    {
        UpdateFeed::Config c;
        c.feedURL = url();
        c.publicKey = publicKey;
        c.currentVersion = current;
        c.extraCertificates = {m_certificate};
        return c;
    }

private:
    void serve()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Each connection has its own buffer, kept alive by the readyRead handler that
            // captures it.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                *request += socket->readAll();
                // A request may arrive in pieces; nothing is counted or answered until the blank
                // line that ends the headers.
                if (!request->contains("\r\n\r\n"))
                    return;
                ++m_requests;
                m_lastRequest = *request;
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status) +
                                   " X\r\nContent-Type: application/xml\r\n"
                                   "Connection: close\r\nContent-Length: " +
                                   QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body;
                socket->write(reply);
                // Closes only after the pending reply bytes are written; the disconnected signal
                // then deletes the socket.
                socket->disconnectFromHost();
            });
        }
    }

    QSslServer m_server;
    QSslCertificate m_certificate;
    int m_status = 200;
    QByteArray m_body;
    int m_requests = 0;
    QByteArray m_lastRequest;
};

} // namespace UpdateFeedServer
