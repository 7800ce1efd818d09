#pragma once
// The picture the shell's `quor snap` asks for: the content of one window as a PNG file.
#include <QString>

class QWidget;

namespace WindowSnapshot {

// Grabs `window` (at its device-pixel resolution, without the frame) and writes it to `path`, making
// the folder when needed and replacing a file already there. False when the window is gone or hidden,
// `path` is a symbolic link, or the picture cannot be encoded or written; a failed write leaves any earlier file as it
// was.
bool save(QWidget* window, const QString& path);

} // namespace WindowSnapshot
