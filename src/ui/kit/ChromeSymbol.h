#pragma once
// The symbols of the window chrome by name, in one colour: the SVG files of resources/icons where there
// is one (SymbolIcon), else a small line drawing of our own ("shuffle", "command", "sidebar.right", ...),
// else the glyph the drawer gives the name (Symbols).
#include <QColor>
#include <QPixmap>
#include <QString>

namespace ChromeSymbol {

bool known(const QString& name);
// The symbol in a square of `size` device-independent pixels; a null pixmap for an unknown name.
QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio);

} // namespace ChromeSymbol
