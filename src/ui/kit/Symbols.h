#pragma once
// The symbol images of the drawer (the kinds' symbols, chevrons, pin, gear...), named as the widget
// kinds and the views name them. Each name stands for one glyph drawn in the text colour, or for a
// picture of resources/icons where none of the fonts the program depends on has a fitting glyph; a name
// with neither draws a small diamond so nothing is ever blank.
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace Symbols {

// The glyph a name stands for; "◆" for an unknown name (reported once as a warning, unless empty: no
// symbol asked for) or one drawn as a picture.
QString glyph(const QString& name);
bool known(const QString& name);
// Whether the name is drawn from its picture rather than a glyph.
bool pictured(const QString& name);
// Every name drawn as a glyph.
QStringList glyphNames();

// Draws the symbol centred in `box` at `points` in `color`.
void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color, qreal points,
           bool bold = false);
// The symbol as an icon for menus.
QIcon icon(const QString& name, const QColor& color, qreal points = 12);
// The width a symbol takes at that size.
qreal width(const QString& name, qreal points, bool bold = false);

} // namespace Symbols
