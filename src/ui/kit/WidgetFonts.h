#pragma once
// The fonts widgets write in, the system's fixed-pitch design; the drawer's own frames, headers and
// buttons use the chrome fonts of ChromeStyle.
#include <QFont>

namespace WidgetFonts {

QFont mono();  // 11, regular
QFont small(); // 10, regular

} // namespace WidgetFonts
