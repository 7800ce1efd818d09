#pragma once
// A real ssh peer for the tests: a private sshd on 127.0.0.1 at a free high port with generated host and
// user keys, run in the foreground by the test itself, and an ssh wrapper that adds "-F" with a client
// configuration for it and records its own argument list. The widgets are handed the wrapper and the
// peer's home folder, so their control sockets live in the temporary folder too.
//
// Host aliases of the client configuration, all reaching the same sshd:
//   peer      the good login (user key, known host key)
//   wrongkey  a key the server does not know
//   stranger  a host key that is not trusted
// They share one control socket, so the failing ones fail only while no master of "peer" runs.
#include "support/ListeningPort.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

class SshPeer {
public:
    SshPeer() : m_dir(QStringLiteral("/tmp/qt-ssh-XXXXXX")) {}
    ~SshPeer() { stop(); }

    // Starts sshd, with `extraConfig` lines added to its configuration; on failure the reason (for the
    // test's failure message).
    QString start(const QByteArray& extraConfig = {})
    {
        m_extraConfig = extraConfig;
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        if (!QFile::exists(QStringLiteral("/usr/sbin/sshd")))
            return QStringLiteral("/usr/sbin/sshd is missing: install openssh-server (scripts/install-deps.sh)");
        if (!QFile::exists(QStringLiteral("/usr/bin/ssh")))
            return QStringLiteral("/usr/bin/ssh is missing: install openssh-client (scripts/install-deps.sh)");
        // sshd insists on its privilege-separation folder when it runs as root.
        if (::geteuid() == 0 && !QDir().mkpath(QStringLiteral("/run/sshd")))
            return QStringLiteral("cannot create /run/sshd");
        QDir().mkpath(home() + QStringLiteral("/.ssh"));
        QDir().mkpath(path(QStringLiteral("bin")));
        QDir().mkpath(path(QStringLiteral("remote-home")));
        for (const char* key : {"host_key", "user_key", "wrong_key"})
            if (const QString error = keygen(path(QString::fromLatin1(key))); !error.isEmpty())
                return error;
        QFile::copy(path(QStringLiteral("user_key.pub")), path(QStringLiteral("authorized_keys")));

        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = freePort();
            writeConfigs();
            launchSshd();
            if (!m_sshd->waitForStarted(10000))
                return QStringLiteral("sshd did not start: ") + m_sshd->errorString();
            if (waitListening())
                return {};
            const QString log = QString::fromLocal8Bit(m_sshd->readAll());
            stopSshd();
            if (!log.contains(QStringLiteral("bind")) && !log.contains(QStringLiteral("Address already in use")))
                return QStringLiteral("sshd failed: ") + log;
        }
        return QStringLiteral("sshd found no free port");
    }

    // Starts sshd again after stop() or stopSshd(), on the same port with the same keys, as a peer that
    // came back; on failure the reason.
    QString resume()
    {
        if (m_sshd)
            return {};
        if (m_port == 0)
            return QStringLiteral("never started");
        launchSshd();
        if (!m_sshd->waitForStarted(10000))
            return QStringLiteral("sshd did not start: ") + m_sshd->errorString();
        if (waitListening())
            return {};
        return QStringLiteral("sshd failed: ") + QString::fromLocal8Bit(m_sshd->readAll());
    }

    // Ends the connection masters, sshd and every session it runs, as a peer that went away.
    void stop()
    {
        if (!m_sshd)
            return;
        // sshd's sessions first: once their connection is gone their commands would be left running.
        stopSshd();
        // Every alias reaches the same address, port and user, so they share one control socket.
        QProcess exit;
        exit.setProcessChannelMode(QProcess::MergedChannels);
        exit.start(QStringLiteral("/usr/bin/ssh"),
                   {QStringLiteral("-F"), path(QStringLiteral("ssh_config")), QStringLiteral("-o"),
                    QStringLiteral("ControlPath=") + home() + QStringLiteral("/.ssh/cm-quorterm-%C"),
                    QStringLiteral("-O"), QStringLiteral("exit"), QStringLiteral("peer")});
        exit.waitForFinished(10000);
    }

    // sshd and its sessions go; the connection masters stay, as when the remote machine disappears.
    void stopSshd()
    {
        if (!m_sshd)
            return;
        killTree(pid_t(m_sshd->processId()));
        m_sshd->waitForFinished(10000);
        delete m_sshd;
        m_sshd = nullptr;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    // The ssh the widgets run: /usr/bin/ssh with "-F" for this peer.
    QString ssh() const { return path(QStringLiteral("bin/ssh")); }
    quint16 port() const { return m_port; }

    // The arguments of the wrapper's last run, after its own "-F config".
    QStringList lastArgs() const
    {
        QFile file(path(QStringLiteral("argv")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
        if (!args.isEmpty() && args.last().isEmpty())
            args.removeLast();
        return args;
    }

private:
    void launchSshd()
    {
        m_sshd = new QProcess;
        m_sshd->setProcessChannelMode(QProcess::MergedChannels);
        m_sshd->start(QStringLiteral("/usr/sbin/sshd"), {QStringLiteral("-f"), path(QStringLiteral("sshd_config")),
                                                         QStringLiteral("-D"), QStringLiteral("-e")});
    }

    QString keygen(const QString& file)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/ssh-keygen"),
                {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                 QStringLiteral("-f"), file});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("ssh-keygen failed: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static QString userName()
    {
        const passwd* entry = ::getpwuid(::geteuid());
        return entry ? QString::fromLocal8Bit(entry->pw_name) : qEnvironmentVariable("USER");
    }

    void write(const QString& name, const QByteArray& text, bool executable = false)
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void writeConfigs()
    {
        const QByteArray dir = m_dir.path().toUtf8();
        const QByteArray port = QByteArray::number(m_port);
        write(QStringLiteral("sshd_config"), "Port " + port +
                                                 "\nListenAddress 127.0.0.1\n"
                                                 "HostKey " +
                                                 dir +
                                                 "/host_key\n"
                                                 "AuthorizedKeysFile " +
                                                 dir +
                                                 "/authorized_keys\n"
                                                 "PidFile " +
                                                 dir +
                                                 "/sshd.pid\n"
                                                 "PermitRootLogin prohibit-password\n"
                                                 "PasswordAuthentication no\n"
                                                 "KbdInteractiveAuthentication no\n"
                                                 "UsePAM no\nStrictModes no\nPrintMotd no\nPrintLastLog no\n"
                                                 "LogLevel ERROR\n"
                                                 // The sessions' shell reads no start-up file of the
                                                 // machine's user (a slow or chatty ~/.bashrc).
                                                 "SetEnv HOME=" +
                                                 dir + "/remote-home\n" + m_extraConfig);
        QFile pub(path(QStringLiteral("host_key.pub")));
        pub.open(QIODevice::ReadOnly);
        const QByteArray hostKey = pub.readAll().trimmed();
        write(QStringLiteral("known_hosts"), "[127.0.0.1]:" + port + " " + hostKey + "\n");
        const QByteArray common = "  HostName 127.0.0.1\n  Port " + port + "\n  User " + userName().toUtf8() +
                                  "\n  IdentitiesOnly yes\n  IdentityAgent none\n  LogLevel ERROR\n"
                                  "  GlobalKnownHostsFile /dev/null\n  StrictHostKeyChecking yes\n";
        write(QStringLiteral("ssh_config"),
              "Host wrongkey\n  IdentityFile " + dir + "/wrong_key\n  UserKnownHostsFile " + dir + "/known_hosts\n" +
                  common + "Host stranger\n  IdentityFile " + dir + "/user_key\n  UserKnownHostsFile /dev/null\n" +
                  common + "Host * !wrongkey\n  IdentityFile " + dir + "/user_key\n  UserKnownHostsFile " + dir +
                  "/known_hosts\n" + common);
        write(QStringLiteral("bin/ssh"),
              "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + dir + "/argv'\nexec /usr/bin/ssh -F '" + dir +
                  "/ssh_config' \"$@\"\n",
              true);
    }

    // Until sshd itself listens on the port: a connection could reach a server of a test beside this
    // one that took the port before sshd bound it.
    bool waitListening()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            if (m_sshd->state() == QProcess::NotRunning)
                return false;
            const ListeningPort::Holder holder = ListeningPort::holder(m_sshd->processId(), m_port);
            if (holder == ListeningPort::Holder::process)
                return true;
            if (holder == ListeningPort::Holder::other && m_sshd->waitForFinished(2000))
                return false; // sshd could not bind it
            m_sshd->waitForReadyRead(50);
        }
        return false;
    }

    // sshd's connection children start sessions of their own, so the whole tree is found through /proc.
    static void killTree(pid_t root)
    {
        QList<pid_t> all{root};
        for (qsizetype i = 0; i < all.size(); ++i) {
            const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                bool number = false;
                const pid_t pid = pid_t(entry.toInt(&number));
                if (!number || all.contains(pid))
                    continue;
                QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray text = stat.readAll();
                const qsizetype close = text.lastIndexOf(')');
                const QList<QByteArray> fields = text.mid(close + 2).split(' ');
                if (fields.size() > 1 && fields[1].toInt() == all[i])
                    all << pid;
            }
        }
        for (pid_t pid : all)
            ::kill(pid, SIGKILL);
    }

    QTemporaryDir m_dir;
    QByteArray m_extraConfig;
    QProcess* m_sshd = nullptr;
    quint16 m_port = 0;
};
