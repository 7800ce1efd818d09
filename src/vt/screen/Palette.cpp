/*
 * Fills the theme colours with xterm's defaults, then copies them to the live ones.
 */
#include "vt/screen/Palette.h"

#include "vt/screen/ColorText.h"

namespace vt {

Palette::Palette()
{
    theme.indexed = ColorText::xtermPalette();
    theme.fg = theme.indexed[7];
    theme.bg = theme.indexed[0];
    theme.cursor = theme.indexed[7];
    live = theme;
}

} // namespace vt
