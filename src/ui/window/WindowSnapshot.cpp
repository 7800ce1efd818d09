/*
 * Encodes the window's picture as PNG in memory first and only then touches the disk, so a failed
 * grab or encoding creates neither folder nor file; the first step that fails ends the call with
 * false.
 */
#include "ui/window/WindowSnapshot.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

namespace WindowSnapshot {

bool save(QWidget* window, const QString& path)
{
    if (!window || !window->isVisible() || path.isEmpty())
        return false;
    // Writing through a link would overwrite whatever it points at, which is not this path.
    if (QFileInfo(path).isSymLink())
        return false;
    const QImage picture = window->grab().toImage();
    if (picture.isNull())
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    // Leaving after a short write skips commit(), and QSaveFile then discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return false;
    return file.commit();
}

} // namespace WindowSnapshot
