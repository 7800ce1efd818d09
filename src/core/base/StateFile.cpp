#include "core/base/StateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace StateFile {

bool replace(const QString& path, const QByteArray& content)
{
    QTemporaryFile file(path + QStringLiteral(".new-XXXXXX"));
    if (!file.open() || file.write(content) != content.size() || !file.flush())
        return false;
    // Readers get the permissions the saved file always had, not the temporary file's 0600.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    file.close();
    // QFile::rename will not replace an existing file; rename(2) does, in one step.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    file.setAutoRemove(false);
    return true;
}

bool copy(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = in.readAll();
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.setPermissions(in.permissions());
    out.close();
    if (!written)
        out.remove();
    return written;
}

} // namespace StateFile
