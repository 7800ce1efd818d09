#pragma once
// A window's least size never exceeds the screen it is on: with QT_SCALE_FACTOR=2 a 1600x1000 screen
// has room for 800x500, less than the terminal window's usual least size. What does not fit is cut, so
// the window can still be placed and resized on that screen.
#include <QSize>

class QWidget;

namespace ScreenFit {

// `least` bounded by the available area (without panels) of the widget's screen; `least` itself when
// the widget has no screen.
QSize bounded(const QSize& least, const QWidget& widget);

} // namespace ScreenFit
