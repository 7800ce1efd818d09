#pragma once
// The small line symbols of the window chrome, drawn in one colour by name ("shuffle", "command",
// "sidebar.right", ...), so the bars need no icon theme or image files.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace ChromeSymbol {

bool known(const QString& name);
// The symbol in a square of `size` device-independent pixels; a null pixmap for an unknown name.
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio);

} // namespace ChromeSymbol
