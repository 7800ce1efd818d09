#pragma once
// The symbol images of the chrome ("xmark", "plus", ...): SVG files in resources/icons, compiled in and
// drawn as a single-colour mask in whatever colour the caller asks for.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace SymbolIcon {

// The symbol `name` in `colour` on a transparent square of `pixels` device pixels; null when there is
// no such symbol or it cannot be read.
QImage image(const QString& name, int pixels, const QColor& colour);

// Draws the symbol into `box` (device-independent); draws nothing for an unreadable symbol.
void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour);

} // namespace SymbolIcon
