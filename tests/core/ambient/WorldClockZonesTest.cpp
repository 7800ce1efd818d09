/*
 * Checks how a line of text becomes a list of world clocks and how a clock becomes a row to
 * display. parseZones() only splits and tidies the text, isKnownZone() asks whether the system's
 * tz database has a name, and shown() joins the two, with the defaults as its way out. row() then
 * turns one clock and a moment into the time, day flag and weekday there. The expected values lean
 * on the tz database of the machine that runs the tests, older names such as US/Eastern included.
 */
#include "core/ambient/WorldClockZones.h"

#include <gtest/gtest.h>
#include <ostream>

// gtest finds this function by the type of its argument and uses it when a comparison fails, so a
// mismatch prints as label=zone instead of raw bytes. It has to stay outside the unnamed namespace
// to be found for a global type.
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
    // An entry is split at its first '=', so A=B=C keeps B=C as the zone; nothing here asks
    // whether a zone exists. Without a label, the last part of the path supplies one, with
    // underscores as blanks. Emptiness is judged before trimming: "=Asia/Tokyo" has nothing before
    // the sign and reads as a bare zone, while " =Asia/Tokyo" has a blank there that trims to an
    // empty label. A blank zone, as in "X= ", drops the entry. Labels are put in capitals by
    // Unicode rules, so ß becomes SS.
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
    // Names must match exactly: a different case or a trailing blank is enough to make a zone
    // unknown, and so is a path that climbs out of the database folder.
    for (const char* zone : {"", "Mars/Base", "asia/tokyo", "Asia/Tokyo ", "../etc/passwd"})
        EXPECT_FALSE(WorldClockZones::isKnownZone(QString::fromUtf8(zone))) << zone;
}

// Every zone the system's tz database holds counts, not only those of its zone table.
TEST(WorldClockZones, EveryZoneOfTheSystemDatabaseIsKnown)
{
    struct Case {
        const char* zone;
        bool known;
        int utcOffsetInJanuary; // seconds, for the known ones
    };
    // In the Etc names the sign is turned round, so Etc/GMT+12 lies 12 hours behind universal
    // time. EST5EDT and XYZ5 look alike, but only the first is an entry of the database. Files
    // that merely lie in the database folder, such as zone.tab, and folders such as Etc do not
    // count, nor does a path that leads to a real zone by a detour.
    const Case cases[] = {
        {"Etc/GMT+12", true, -12 * 3600},
        {"GMT", true, 0},
        {"Etc/UTC", true, 0},
        {"US/Eastern", true, -5 * 3600},
        {"Europe/Kiev", true, 2 * 3600},
        {"Asia/Calcutta", true, 19800},
        {"Etc/GMT-14", true, 14 * 3600},
        {"../../../etc/localtime", false, 0},
        {"/usr/share/zoneinfo/UTC", false, 0},
        {"Etc/../UTC", false, 0},
        {"zone.tab", false, 0},
        {"iso3166.tab", false, 0},
        {"Etc", false, 0},
        {"EST5EDT", true, -5 * 3600},
        {"XYZ5", false, 0}, // a rule, not a zone of the database
        {"ABC-3", false, 0},
        {"US/Eastern\n", false, 0},
    };
    // A fixed day in January keeps summer time out of the northern zones: US/Eastern is then 5
    // hours behind, where July would give 4.
    const QDateTime january(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const QString zone = QString::fromUtf8(c.zone);
        EXPECT_EQ(WorldClockZones::isKnownZone(zone), c.known);
        // The widget shows it rather than the defaults, at its own time.
        const QList<WorldClock> shown = WorldClockZones::shown(QStringLiteral("HERE=") + zone);
        if (!c.known) {
            // The text held a single clock, so refusing its zone leaves an empty list, and that is
            // what brings in the defaults.
            EXPECT_EQ(shown, WorldClockZones::parseZones(WorldClockZones::defaultZones));
            continue;
        }
        EXPECT_EQ(shown, (QList<WorldClock>{{"HERE", zone}}));
        EXPECT_EQ(WorldClockZones::zoneOf(zone).offsetFromUtc(january), c.utcOffsetInJanuary);
    }
}

TEST(WorldClockZones, ShowsTheFirstSixKnownClocksOrTheDefaults)
{
    const QList<WorldClock> defaults = WorldClockZones::parseZones(WorldClockZones::defaultZones);
    ASSERT_EQ(defaults.size(), 4);
    EXPECT_EQ(defaults[3], (WorldClock{"NIGHT CITY", "America/Los_Angeles"}));
    struct Case {
        const char* text;
        QList<WorldClock> expected;
    };
    // Unknown zones are dropped one by one, and the defaults step in only when nothing is left:
    // Bad/Zone disappears while BERLIN stays alone. In the long list the order of the text is
    // kept, and Oslo and Dubai fall away as the seventh and eighth.
    const Case cases[] = {
        {"", defaults},
        {"  \t ", defaults},
        {"MARS=Mars/Base, Nowhere/Town", defaults},
        {"TOKYO=Asia/Tokyo", {{"TOKYO", "Asia/Tokyo"}}},
        {"X=Bad/Zone, berlin=Europe/Berlin", {{"BERLIN", "Europe/Berlin"}}},
        {"UTC, Asia/Tokyo, Europe/Paris, Europe/Rome, America/Denver, Asia/Seoul, Europe/Oslo, Asia/Dubai",
         {{"UTC", "UTC"},
          {"TOKYO", "Asia/Tokyo"},
          {"PARIS", "Europe/Paris"},
          {"ROME", "Europe/Rome"},
          {"DENVER", "America/Denver"},
          {"SEOUL", "Asia/Seoul"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WorldClockZones::shown(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(WorldClockZones, RowsReadTheTimeThereInTheChosenFormat)
{
    const QDateTime quarterPastThreeUtc(QDate(2026, 3, 10), QTime(15, 15, 0), QTimeZone::utc());
    struct Case {
        const char* zone;
        QDateTime now;
        bool h24;
        const char* time;
        bool day;
    };
    // Day runs from 06:00 up to but not including 18:00 by the zone's own time, which the rows on
    // both sides of each limit pin down. Tokyo is 9 hours ahead: 15:15 universal time is 00:15
    // there, hence night, and the row moved back by 9 hours reads 15:15 again.
    const Case cases[] = {
        {"UTC", quarterPastThreeUtc, false, "3:15:00 PM", true},
        {"UTC", quarterPastThreeUtc, true, "15:15:00", true},
        {"Asia/Tokyo", quarterPastThreeUtc.addSecs(-9 * 3600), false, "3:15:00 PM", true},
        {"Asia/Tokyo", quarterPastThreeUtc, true, "00:15:00", false},
        {"UTC", QDateTime(QDate(2026, 3, 10), QTime(6, 0), QTimeZone::utc()), true, "06:00:00", true},
        {"UTC", QDateTime(QDate(2026, 3, 10), QTime(5, 59, 59), QTimeZone::utc()), false, "5:59:59 AM", false},
        {"UTC", QDateTime(QDate(2026, 3, 10), QTime(17, 59, 59), QTimeZone::utc()), true, "17:59:59", true},
        {"UTC", QDateTime(QDate(2026, 3, 10), QTime(18, 0), QTimeZone::utc()), false, "6:00:00 PM", false},
        {"UTC", QDateTime(QDate(2026, 3, 10), QTime(0, 5), QTimeZone::utc()), false, "12:05:00 AM", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now.toString(Qt::ISODate).toStdString());
        const WorldClockRow row = WorldClockZones::row({"HERE", QString::fromUtf8(c.zone)}, c.now, c.h24);
        EXPECT_EQ(row.label, "HERE");
        EXPECT_EQ(row.time, QString::fromUtf8(c.time));
        EXPECT_EQ(row.day, c.day);
        EXPECT_EQ(row.glyph(), c.day ? QStringLiteral("☀") : QStringLiteral("☾"));
    }
}

TEST(WorldClockZones, AnUnknownZoneReadsInTheUsersOwn)
{
    const QDateTime now(QDate(2026, 7, 1), QTime(12, 0), QTimeZone::utc());
    // The expected text is worked out from the system's zone at run time, so the test holds
    // wherever the machine is set to be.
    EXPECT_EQ(WorldClockZones::row({"X", "Mars/Base"}, now, true).time,
              now.toTimeZone(QTimeZone::systemTimeZone()).toString(QStringLiteral("HH:mm:ss")));
    EXPECT_FALSE(WorldClockZones::row({"X", "UTC"}, now, true).weekday.isEmpty());
}
