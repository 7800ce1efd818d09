#pragma once
// The symbol images of the chrome ("xmark", "plus", "pencil", ...): SVG files in resources/icons, compiled
// in and drawn as a single-colour mask in whatever colour the caller asks for.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace SymbolIcon {

// Whether the program has a picture for the symbol name.
bool exists(const QString& name);

// The symbol `name` in `colour` on a transparent square of `pixels` device pixels; null when there is
// no such symbol or it cannot be read.
QImage image(const QString& name, int pixels, const QColor& colour);

// The symbol at `pixels` square (device-independent) in `colour`; a null pixmap for an unknown name.
QPixmap pixmap(const QString& name, int pixels, const QColor& colour, qreal devicePixelRatio = 1.0);

// Draws the symbol into `box` (device-independent); draws nothing for an unreadable symbol.
void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour);

} // namespace SymbolIcon
