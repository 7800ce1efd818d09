#include "core/system/CFormat.h"

locale_t CFormatDetail::cLocale()
{
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return c;
}
