/*
 * Derives the whole palette once, in the constructor, by mixing the two fills from the panel
 * colour and choosing labels and outlines through `pick`.
 */
#include "core/term/TabStripPalette.h"

#include "core/theme/CyberTheme.h"

#include <algorithm>
#include <cmath>

// Members are initialised in the order the struct declares them, so each fill must stay declared
// before the label measured against it. A NaN glow becomes 0 first, since std::clamp would let it
// through and a palette holding NaN never equals itself.
TabStripPalette::TabStripPalette(const CyberTheme& theme)
    : strip(theme.panel), activeFill(CyberTheme::mix(theme.panel, theme.primary, 0.16)),
      activeBorder(pick({theme.primary, theme.secondary, theme.fg}, theme.panel, minOutline)),
      // The current tab's label asks for more than the text minimum: it must read at a glance.
      activeLabel(pick({theme.fg, theme.primary}, activeFill, 7.0)),
      inactiveFill(CyberTheme::mix(theme.panel, theme.fg, 0.04)),
      inactiveBorder(pick({theme.hairline, theme.muted, theme.secondary, theme.fg}, theme.panel, minOutline)),
      inactiveLabel(pick({theme.muted, theme.secondary, theme.fg}, inactiveFill, minText)),
      newTabLabel(pick({theme.primary, theme.secondary, theme.fg}, theme.panel, minText)),
      newTabBorder(pick({theme.primary, theme.secondary, theme.fg}, theme.panel, minOutline)),
      glow(std::isnan(theme.glow) ? 0.0 : std::clamp(theme.glow, 0.0, 1.0))
{
}

std::uint32_t TabStripPalette::pick(const QList<std::uint32_t>& candidates, std::uint32_t background, double min)
{
    return CyberTheme::readable(candidates, background, min);
}
