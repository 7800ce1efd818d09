/*
 * Function-local statics keep both fonts alive until exit, so callers may hold on to the returned
 * references.
 */
#include "ui/app/ChromeFonts.h"

#include "ui/theme/ChromeStyle.h"

namespace ChromeFonts {

const QFont& chrome()
{
    static const QFont font = ChromeStyle::mono(11, QFont::Medium);
    return font;
}

const QFont& chromeBig()
{
    static const QFont font = ChromeStyle::mono(12, QFont::DemiBold);
    return font;
}

} // namespace ChromeFonts
