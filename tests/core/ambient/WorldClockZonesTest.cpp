#include "core/ambient/WorldClockZones.h"

#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const WorldClock& clock, std::ostream* os)
{
    *os << clock.label.toStdString() << '=' << clock.zone.toStdString();
}

TEST(WorldClockZones, ParsesLabelsAndBareZones)
{
    struct Case {
        const char* text;
        QList<WorldClock> expected;
    };
    const Case cases[] = {
        {"DENVER=America/Denver, TOKYO=Asia/Tokyo, LONDON=Europe/London, NIGHT CITY=America/Los_Angeles",
         {{"DENVER", "America/Denver"},
          {"TOKYO", "Asia/Tokyo"},
          {"LONDON", "Europe/London"},
          {"NIGHT CITY", "America/Los_Angeles"}}},
        {"America/Los_Angeles", {{"LOS ANGELES", "America/Los_Angeles"}}},
        {"America/Argentina/Buenos_Aires", {{"BUENOS AIRES", "America/Argentina/Buenos_Aires"}}},
        {"UTC", {{"UTC", "UTC"}}},
        {"  home \t=\tEurope/Berlin ", {{"HOME", "Europe/Berlin"}}},
        {"A=B=C", {{"A", "B=C"}}},
        {"=Asia/Tokyo", {{"TOKYO", "Asia/Tokyo"}}},
        {" =Asia/Tokyo", {{"", "Asia/Tokyo"}}},
        {"Tokyo=", {{"TOKYO", "Tokyo"}}},
        {"X= ,,Y=\t", {}},
        {"", {}},
        {",,,", {}},
        {"a/=x/", {{"A/", "x/"}}},
        {"/", {{"/", "/"}}},
        {"straße=Europe/Berlin", {{"STRASSE", "Europe/Berlin"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WorldClockZones::parseZones(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(WorldClockZones, ParseZonesAgreesWithTheDefault)
{
    EXPECT_EQ(WorldClockZones::parseZones(WorldClockZones::defaultZones).size(), 4);
}

TEST(WorldClockZones, KnownZones)
{
    for (const char* zone : {"Europe/Berlin", "Asia/Tokyo", "America/Los_Angeles", "UTC"})
        EXPECT_TRUE(WorldClockZones::isKnownZone(QString::fromUtf8(zone))) << zone;
    for (const char* zone : {"", "Mars/Base", "asia/tokyo", "Asia/Tokyo ", "../etc/passwd"})
        EXPECT_FALSE(WorldClockZones::isKnownZone(QString::fromUtf8(zone))) << zone;
}
