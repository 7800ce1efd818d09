#pragma once
// A real IRC server for the tests: a private ngircd on 127.0.0.1 at free ports (plain, and TLS with a
// self-signed certificate made for the test), run in the foreground by the test itself from a temporary
// configuration. stop() and start() again keep the ports, as a server that restarts.
#include "support/ListeningPort.h"
#include "support/UpdateFeedServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <unistd.h>

class IrcPeer {
public:
    static inline const QString binary = QStringLiteral("/usr/sbin/ngircd");

    // `password`: the server password every client must send (none: no password). `preferredPort`: the
    // plain port to try first (the TLS one follows it), for pictures that show the port; else free ones.
    explicit IrcPeer(QByteArray password = {}, quint16 preferredPort = 0) : m_password(std::move(password))
    {
        m_preferredPort = preferredPort;
        UpdateFeedServer::selfSignedTls(m_dir.path(), m_certificate);
    }
    ~IrcPeer() { stop(); }

    // Starts ngircd; on failure the reason (for the test's failure message).
    QString start()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        if (!QFile::exists(binary))
            return binary + QStringLiteral(" is missing: install ngircd (scripts/install-deps.sh)");
        // A port found free may be taken by a test beside this one before ngircd binds it: then ngircd runs
        // without it (or ends), and the ports are chosen again.
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!m_portsFixed && attempt == 0 && m_preferredPort != 0 && isFree(m_preferredPort) &&
                isFree(m_preferredPort + 1)) {
                m_port = m_preferredPort;
                m_tlsPort = m_preferredPort + 1;
            } else if (!m_portsFixed) {
                m_port = freePort();
                do
                    m_tlsPort = freePort();
                while (m_tlsPort == m_port);
            }
            writeConfig();
            m_server = new QProcess;
            m_server->setProcessChannelMode(QProcess::MergedChannels);
            m_server->start(binary, {QStringLiteral("-n"), QStringLiteral("-f"), path(QStringLiteral("ngircd.conf"))});
            if (!m_server->waitForStarted(10000))
                return QStringLiteral("ngircd did not start: ") + m_server->errorString();
            const Listening listening = waitListening();
            if (listening == Listening::yes) {
                m_portsFixed = true;
                return {};
            }
            const QString log = QString::fromLocal8Bit(m_server->readAll());
            stop();
            if (m_portsFixed) // a restart must keep its ports: wait for them to come free
                QThread::msleep(200);
            else if (listening == Listening::ended && !log.contains(QStringLiteral("Address already in use")) &&
                     !log.contains(QStringLiteral("bind")))
                return QStringLiteral("ngircd failed: ") + log;
        }
        return QStringLiteral("ngircd found no free port");
    }

    // Ends the server at once (SIGKILL), as a server that crashed: its clients see their connection end.
    void stop()
    {
        if (!m_server)
            return;
        m_server->kill();
        m_server->waitForFinished(10000);
        delete m_server;
        m_server = nullptr;
    }

    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    QSslCertificate certificate() const { return m_certificate; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static bool isFree(quint16 port)
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, port);
    }

    void writeConfig()
    {
        QByteArray text = "[Global]\nName = irc.quorterm.test\nInfo = QuorTerm test server\n"
                          "Listen = 127.0.0.1\nPorts = " +
                          QByteArray::number(m_port) + "\nPidFile = " + path(QStringLiteral("ngircd.pid")).toUtf8() +
                          "\nMotdPhrase = test server\n";
        if (!m_password.isEmpty())
            text += "Password = " + m_password + "\n";
        if (::geteuid() == 0)
            text += "ServerUID = root\nServerGID = root\n";
        // Room for the sixteen-character fallback nicks.
        text += "[Limits]\nMaxNickLength = 16\nPingTimeout = 120\nPongTimeout = 60\n"
                "[Options]\nPAM = no\nIdent = no\nDNS = no\n"
                "[SSL]\nCertFile = " +
                path(QStringLiteral("tls-cert.pem")).toUtf8() +
                "\nKeyFile = " + path(QStringLiteral("tls-key.pem")).toUtf8() +
                "\nPorts = " + QByteArray::number(m_tlsPort) + "\n";
        QFile file(path(QStringLiteral("ngircd.conf")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }

    enum class Listening { yes, portTaken, ended };

    // Until ngircd itself listens on both ports. A port another process listens on is not waited for; nor
    // is one ngircd still lacks a while after it bound the other (it binds both as it starts, and a port
    // some connection beside it holds fails without ending it), nor a server that never listens.
    Listening waitListening()
    {
        QElapsedTimer clock;
        clock.start();
        qint64 oneSince = -1;
        while (clock.elapsed() < 20000) {
            if (m_server->state() == QProcess::NotRunning)
                return Listening::ended;
            int held = 0;
            for (const quint16 port : {m_port, m_tlsPort}) {
                const ListeningPort::Holder holder = ListeningPort::holder(m_server->processId(), port);
                if (holder == ListeningPort::Holder::other)
                    return Listening::portTaken;
                held += holder == ListeningPort::Holder::process ? 1 : 0;
            }
            if (held == 2)
                return Listening::yes;
            if (held == 1 && oneSince < 0)
                oneSince = clock.elapsed();
            else if (held == 1 && clock.elapsed() - oneSince > 3000)
                return Listening::portTaken;
            QThread::msleep(50);
        }
        return Listening::portTaken;
    }

    QTemporaryDir m_dir;
    QByteArray m_password;
    QSslCertificate m_certificate;
    QProcess* m_server = nullptr;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    bool m_portsFixed = false;
    quint16 m_preferredPort = 0;
};
