#pragma once
// The two fonts of the window chrome (title bar, pane header, drawer, status bar, footer, palette): the
// fixed-pitch system font at 11 px medium and at 12 px semibold. Made once, on first use.
#include <QFont>

namespace ChromeFonts {
const QFont& chrome();
const QFont& chromeBig();
} // namespace ChromeFonts
