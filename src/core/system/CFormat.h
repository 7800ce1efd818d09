#pragma once
// printf-style numbers exactly as the C library writes them in the C locale: halves go to the even
// neighbour ("%.0f" of 12.5 is "12", where QString::asprintf gives "13") and the decimal mark is always
// "." whatever the user's LC_NUMERIC.
#include <QString>
#include <cstdio>
#include <locale.h>

namespace CFormatDetail {
// The C locale for numbers, made once; 0 when it cannot be made (the calling thread's locale is used).
locale_t cLocale();
} // namespace CFormatDetail

template <typename... Args> QString cformat(const char* format, Args... args)
{
    const locale_t c = CFormatDetail::cLocale();
    const locale_t previous = c ? uselocale(c) : locale_t(nullptr);
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, format, args...);
    QString text;
    if (n >= 0 && n < int(sizeof buffer)) {
        text = QString::fromUtf8(buffer, n);
    } else if (n >= 0) {
        QByteArray large(n + 1, '\0');
        std::snprintf(large.data(), size_t(large.size()), format, args...);
        text = QString::fromUtf8(large.constData(), n);
    }
    if (c)
        uselocale(previous);
    return text;
}
