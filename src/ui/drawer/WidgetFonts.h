#pragma once
// The fonts of the drawer and its widgets, all the system's fixed-pitch design: `mono` and `small` for
// what widgets write, `chrome` and `chromeBig` for the drawer's own frames, headers and buttons.
#include <QFont>

namespace WidgetFonts {

QFont mono();      // 11, regular
QFont small();     // 10, regular
QFont chrome();    // 11, medium
QFont chromeBig(); // 12, semibold

} // namespace WidgetFonts
