/*
 * Reads a UTF-8 text file into a list of its lines.
 */
#include "core/ambient/TextPool.h"

#include <QFile>

namespace TextPool {

QStringList load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        // Strips the carriage return of CRLF endings; a line holding nothing else is then dropped
        // as empty.
        const QString text = line.endsWith(u'\r') ? line.chopped(1) : line;
        if (!text.isEmpty())
            lines << text;
    }
    return lines;
}

} // namespace TextPool
