#pragma once
// A theme's name as menus, bars, lists and messages show it. A theme file may name its theme with line
// breaks, escape sequences or direction overrides (the format keeps them, and so does the theme); shown,
// they would break a bar over two rows or reverse the text around them.
#include <QString>

struct CyberTheme;

namespace ThemeName {

// The name cleaned as OutsideText::clean() cleans outside text (escape sequences and controls out, line
// breaks one space, bidi controls out) and trimmed; the theme's id when nothing printable is left.
QString shown(const CyberTheme& theme);

} // namespace ThemeName
