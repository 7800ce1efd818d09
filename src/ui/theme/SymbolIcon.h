#pragma once
// The symbols named in the chrome ("pencil", "trash", …) as one-colour pictures: the SVG files of
// resources/icons, built into the program, drawn in whatever colour the caller's text has.
#include <QColor>
#include <QPixmap>
#include <QString>

namespace SymbolIcon {

// Whether the program has a picture for the symbol name.
bool exists(const QString& name);

// The symbol at `pixels` square (device-independent) in `colour`; a null pixmap for an unknown name.
QPixmap pixmap(const QString& name, int pixels, const QColor& colour, qreal devicePixelRatio = 1.0);

} // namespace SymbolIcon
