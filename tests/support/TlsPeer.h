#pragma once
// A TLS server on 127.0.0.1 run by the openssl tool (s_server) with a self-signed certificate made for
// the test, valid for a given number of days from now.
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TlsPeer {
public:
    explicit TlsPeer(int days)
    {
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        QProcess req;
        req.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   key, "-out", cert, "-days", QString::number(days), "-subj", "/CN=localhost"});
        if (!req.waitForFinished(30000) || req.exitCode() != 0) {
            ADD_FAILURE() << "openssl req: " << req.readAllStandardError().toStdString();
            return;
        }
        // A port that was free a moment ago; s_server takes it over, unless a test beside this one took it
        // first: then s_server ends, and another port is tried.
        QByteArray out;
        for (int attempt = 0; attempt < 8 && !out.contains("ACCEPT"); ++attempt) {
            {
                QTcpServer probe;
                probe.listen(QHostAddress::LocalHost, 0);
                m_port = probe.serverPort();
            }
            m_server.kill();
            m_server.waitForFinished(5000);
            m_server.setProcessChannelMode(QProcess::MergedChannels);
            m_server.start(QStringLiteral("openssl"),
                           {"s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(m_port), "-cert", cert, "-key",
                            key, "-www"});
            out.clear();
            while (!out.contains("ACCEPT") && m_server.waitForReadyRead(10000))
                out += m_server.readAll();
        }
        if (!out.contains("ACCEPT"))
            ADD_FAILURE() << "openssl s_server did not start: " << out.toStdString();
    }
    ~TlsPeer()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    quint16 m_port = 0;
};
