/*
 * Makes each widget font once, on first use, and returns copies afterwards.
 */
#include "ui/kit/WidgetFonts.h"

#include "ui/kit/ChromeStyle.h"

QFont WidgetFonts::mono()
{
    static const QFont font = ChromeStyle::mono(11);
    return font;
}

QFont WidgetFonts::small()
{
    static const QFont font = ChromeStyle::mono(10);
    return font;
}
