#pragma once
// Who listens on a TCP port of 127.0.0.1, as the kernel tells it (/proc/net/tcp and a process's open
// files). A peer started on a port that was free a moment ago may find it taken by a test running beside
// it, and a connection that succeeds then proves nothing: it may reach the other test's server.
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <unistd.h>

namespace ListeningPort {

// The inodes of the sockets listening on `port` of 127.0.0.1 or of every address.
inline QSet<quint64> listeners(quint16 port)
{
    QSet<quint64> inodes;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return inodes;
    const QByteArray loopback = "0100007F:" + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    const QByteArray any = "00000000:" + loopback.mid(9);
    table.readLine(); // the heading
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode
        if (fields.size() > 9 && (fields[1] == loopback || fields[1] == any) && fields[3] == "0A")
            inodes.insert(fields[9].toULongLong());
    }
    return inodes;
}

enum class Holder { none, process, other };

// Whether `pid` listens on `port`, another process does, or none.
inline Holder holder(qint64 pid, quint16 port)
{
    const QSet<quint64> inodes = listeners(port);
    if (inodes.isEmpty())
        return Holder::none;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray link = (fds + QLatin1Char('/') + fd).toLocal8Bit();
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        const QByteArray name(target, n > 0 ? qsizetype(n) : 0);
        if (name.startsWith("socket:[") && inodes.contains(name.mid(8, name.size() - 9).toULongLong()))
            return Holder::process;
    }
    return Holder::other;
}

} // namespace ListeningPort
