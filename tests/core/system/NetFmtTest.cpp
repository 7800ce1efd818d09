/*
 * Pins the exact text for byte rates, packet rates and link speeds, mostly at the values where the
 * unit or the rounding changes.
 */
#include "core/system/NetFmt.h"

#include <clocale>
#include <gtest/gtest.h>

TEST(NetFmt, Rate)
{
    struct Case {
        double x;
        const char* text;
    };
    // The unit is chosen before rounding: 999.6 is still below 1000 and prints as 1000 B/s, and
    // 999999 stays in KB/s.
    const Case cases[] = {
        {0, "0 B/s"},          {999.4, "999 B/s"},    {999.6, "1000 B/s"}, {1000, "1.0 KB/s"}, {999999, "1000.0 KB/s"},
        {1500000, "1.5 MB/s"}, {2e12, "2000.0 GB/s"}, {2.5e9, "2.5 GB/s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetFmt::rate(c.x), QString::fromUtf8(c.text)) << c.x;
}

TEST(NetFmt, PacketRate)
{
    struct Case {
        double x;
        const char* text;
    };
    // Halves go to the even neighbour: 12.5 gives 12 and 999.5 gives 1000.
    const Case cases[] = {
        {12.5, "12 pkt/s"}, {999.5, "1000 pkt/s"}, {1000, "1.0k pkt/s"}, {1234567, "1234.6k pkt/s"}, {0, "0 pkt/s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetFmt::pk(c.x), QString::fromUtf8(c.text)) << c.x;
}

TEST(NetFmt, LinkSpeed)
{
    struct Case {
        std::uint64_t b;
        const char* text;
    };
    // Speeds have no decimals, so 2.5 Gb/s reads as 2 Gb/s.
    const Case cases[] = {
        {0, "—"},
        {100000000, "100 Mb/s"},
        {999999999, "1000 Mb/s"},
        {1000000000, "1 Gb/s"},
        {2500000000, "2 Gb/s"},
        {10000000000, "10 Gb/s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetFmt::link(c.b), QString::fromUtf8(c.text)) << c.b;
}

TEST(NetFmt, WritesAPointWhateverTheUsersLocale)
{
    // A decimal comma where the machine has such a locale; the C library's own default otherwise.
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"})
        if (setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    EXPECT_EQ(NetFmt::rate(1500000), QStringLiteral("1.5 MB/s")) << (comma ? comma : "C");
    // setlocale() acts on the whole process, so the setting is put back for the tests that follow.
    setlocale(LC_NUMERIC, "C");
}
