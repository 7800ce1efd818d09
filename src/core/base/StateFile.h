#pragma once
// Files the program writes again at every start for its shells to read: the zsh integration copy and
// the prompt's state files. A file is replaced whole (written beside it, then renamed over it), so a
// shell reading it meanwhile sees the old file or the new one. Nothing is synced to disk: a sync per
// file held up the first shell by tens of milliseconds on a busy disk, and a file a crash loses is
// written again at the next start.
#include <QByteArray>
#include <QString>

namespace StateFile {

// False when the file could not be written; the old one, if any, is then left as it was.
bool replace(const QString& path, const QByteArray& content);

// A copy of a regular file with its permissions; `to` must not exist yet.
bool copy(const QString& from, const QString& to);

} // namespace StateFile
