#include "core/term/ShellJobs.h"

#include <QDir>
#include <QFile>

namespace {

struct Stat {
    QString name;
    qint64 parent = 0;
    qint64 group = 0;
};

// "pid (comm) state ppid pgrp ...": the name may hold spaces and parentheses, so the fields are read
// after the last ')'.
std::optional<Stat> readStat(const QString& pid)
{
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt; // gone meanwhile
    const QByteArray line = file.read(4096);
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 3)
        return std::nullopt;
    return Stat{QString::fromUtf8(line.mid(open + 1, close - open - 1)), fields[1].toLongLong(),
                fields[2].toLongLong()};
}

QStringList processes()
{
    QStringList numeric;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        entry.toLongLong(&ok);
        if (ok)
            numeric << entry;
    }
    return numeric;
}

} // namespace

namespace ShellJobs {

int count(qint64 shellPID)
{
    if (shellPID <= 0)
        return 0;
    int children = 0;
    for (const QString& pid : processes())
        if (const std::optional<Stat> stat = readStat(pid); stat && stat->parent == shellPID)
            ++children;
    return children;
}

std::optional<QString> foregroundProgram(qint64 shellPID, qint64 foregroundGroup, bool childIsCommand)
{
    if (foregroundGroup <= 0 || (foregroundGroup == shellPID && !childIsCommand))
        return std::nullopt;
    // The group's leader names the job; a pipeline whose leader is gone still has its other members.
    if (const std::optional<Stat> leader = readStat(QString::number(foregroundGroup)))
        return leader->name;
    for (const QString& pid : processes())
        if (const std::optional<Stat> stat = readStat(pid); stat && stat->group == foregroundGroup)
            return stat->name;
    return std::nullopt; // ended meanwhile
}

} // namespace ShellJobs
