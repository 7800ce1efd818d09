#pragma once
// The symbol images of the drawer (the kinds' symbols, chevrons, pin, gear...), named as the widget
// kinds and the views name them. Each name stands for one glyph drawn in the text colour; a name
// without a glyph of its own draws a small diamond so nothing is ever blank.
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QString>

namespace Symbols {

// The glyph a name stands for; "◆" for an unknown name.
QString glyph(const QString& name);
bool known(const QString& name);

// Draws the symbol centred in `box` at `points` in `color`.
void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color, qreal points,
           bool bold = false);
// The symbol as an icon for menus.
QIcon icon(const QString& name, const QColor& color, qreal points = 12);
// The width a symbol takes at that size.
qreal width(const QString& name, qreal points, bool bold = false);

} // namespace Symbols
