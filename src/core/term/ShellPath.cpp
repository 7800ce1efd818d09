/*
 * Chooses the PATH entry for a new shell by trying sources in turn. entry picks the root or user
 * variant from the effective user id, and value falls from the given path to the login.defs text
 * and then to a built-in list, so the result is not empty with the defaults given.
 */
#include "core/term/ShellPath.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <unistd.h>

namespace ShellPath {

std::optional<QString> fromLoginDefs(const QString& text, bool root)
{
    const QString key = root ? QStringLiteral("ENV_SUPATH") : QStringLiteral("ENV_PATH");
    std::optional<QString> found;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'#'))
            continue;
        static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        // Needs exactly a key and a value; a line with a third word is ignored.
        if (words.size() != 2 || words.first() != key)
            continue;
        QString path = words.last();
        if (path.startsWith(QStringLiteral("PATH=")))
            path = path.mid(5);
        // An empty later value also cancels an earlier one: "ENV_PATH PATH=" leaves none.
        found = path.isEmpty() ? std::nullopt : std::optional(path); // the last line wins, as login's reader
    }
    return found;
}

QString value(const std::optional<QString>& programPath, bool root, const QString& loginDefs)
{
    if (programPath && !programPath->isEmpty())
        return *programPath;
    QFile file(loginDefs);
    // login.defs is a few kilobytes; a larger file is not one.
    if (file.open(QIODevice::ReadOnly))
        if (const std::optional<QString> path = fromLoginDefs(QString::fromUtf8(file.read(1 << 20)), root))
            return *path;
    return root ? debianRootPath : debianUserPath;
}

std::optional<QString> programPath()
{
    // Keeps unset apart from empty, though value falls back for both.
    return qEnvironmentVariableIsSet("PATH") ? std::optional(qEnvironmentVariable("PATH")) : std::nullopt;
}

QString entry(const std::optional<QString>& path)
{
    return QStringLiteral("PATH=") + value(path, ::geteuid() == 0);
}

} // namespace ShellPath
