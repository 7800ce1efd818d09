/*
 * Controls are cleaned out before the trim, so blanks they leave exposed at the ends go too.
 */
#include "core/theme/ThemeName.h"

#include "core/base/Blanks.h"
#include "core/base/OutsideText.h"
#include "core/theme/CyberTheme.h"

namespace ThemeName {

QString shown(const CyberTheme& theme)
{
    const QString text = trimmedBlanks(OutsideText::clean(theme.name));
    return text.isEmpty() ? theme.id : text;
}

} // namespace ThemeName
