#include "core/term/ShellJobs.h"

#include <QDir>
#include <QFile>

namespace ShellJobs {

int count(qint64 shellPID)
{
    if (shellPID <= 0)
        return 0;
    int children = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // gone meanwhile
        const QByteArray line = stat.read(4096);
        // "pid (comm) state ppid ...": the name may hold spaces and parentheses, so read after the last ')'.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
        if (fields.size() >= 2 && fields[1].toLongLong() == shellPID)
            ++children;
    }
    return children;
}

} // namespace ShellJobs
