/*
 * Turns numbers into short texts with a unit, which is picked from the raw value before cformat
 * rounds it.
 */
#include "core/system/NetFmt.h"

#include "core/system/CFormat.h"

namespace NetFmt {

QString rate(double x)
{
    // The unit is chosen before formatting, so 999.6 stays "1000 B/s".
    if (x < 1000)
        return cformat("%.0f B/s", x);
    static const char* const units[] = {"KB/s", "MB/s", "GB/s"};
    x /= 1000;
    int unit = 0;
    // Stops at GB/s however large the rate; 1500000 is divided twice and becomes "1.5 MB/s".
    while (x >= 1000 && unit < 2) {
        x /= 1000;
        ++unit;
    }
    return cformat("%.1f %s", x, units[unit]);
}

QString pk(double x)
{
    if (x >= 1000)
        return cformat("%.1fk pkt/s", x / 1000);
    return cformat("%.0f pkt/s", x);
}

QString link(std::uint64_t b)
{
    if (b == 0)
        return QStringLiteral("—");
    if (b < 1000000000ull)
        return cformat("%.0f Mb/s", double(b) / 1e6);
    return cformat("%.0f Gb/s", double(b) / 1e9);
}

} // namespace NetFmt
