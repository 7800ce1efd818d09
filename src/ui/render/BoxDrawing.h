#pragma once
// Box drawing (U+2500..U+257F) and block elements (U+2580..U+259F) drawn as geometry instead of
// font glyphs, so lines meet exactly at cell edges whatever the font's metrics are.
#include <QColor>
#include <QRect>

class QPainter;

namespace BoxDrawing {

// True for the code points that draw() handles.
bool handles(char32_t cp);

// Draws `cp` into `cell` (logical pixels) in `color`. The painter's device pixel ratio is `dpr`;
// every line is placed on whole device pixels so neighbouring cells join without seams.
void draw(QPainter& painter, const QRect& cell, qreal dpr, char32_t cp, const QColor& color);

} // namespace BoxDrawing
