#pragma once
// The one reader of the small files under /proc and /sys. They report a size of 0, so the size cannot
// bound the read; the cap does, so that a file which is not what it claims to be cannot fill memory.
#include <QByteArray>
#include <QString>

namespace SmallFile {

constexpr qint64 kDefaultCap = 4 << 20;

// The first `cap` bytes of the file at `path`; empty when it cannot be opened.
QByteArray read(const QString& path, qint64 cap = kDefaultCap);
// The same as UTF-8 text.
QString text(const QString& path, qint64 cap = kDefaultCap);

} // namespace SmallFile
