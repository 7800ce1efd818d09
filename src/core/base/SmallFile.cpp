/*
 * Reads a file in one bounded call; text() decodes those bytes, so a character cut at the cap
 * becomes U+FFFD.
 */
#include "core/base/SmallFile.h"

#include <QFile>

namespace SmallFile {

QByteArray read(const QString& path, qint64 cap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(cap);
}

QString text(const QString& path, qint64 cap)
{
    return QString::fromUtf8(read(path, cap));
}

} // namespace SmallFile
