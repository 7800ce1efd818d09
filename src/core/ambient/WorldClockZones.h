#pragma once
// The world clocks' "zones" setting: "LABEL=Area/City" entries, or bare zone names, separated by commas.
// The widget and the settings validation read it the same way.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

struct WorldClock {
    QString label; // upper case
    QString zone;  // as written; may name no known time zone
    bool operator==(const WorldClock&) const = default;
};

// One clock as it reads at an instant.
struct WorldClockRow {
    QString label;
    bool day = false; // 06:00 to 17:59 there: a sun, else a moon
    QString weekday;  // short day name there, upper case
    QString time;     // "3:15:00 PM" or "15:15:00"
    QString glyph() const { return day ? QStringLiteral("☀") : QStringLiteral("☾"); }
};

namespace WorldClockZones {

inline constexpr int maxShown = 6;

inline const QString defaultZones =
    QStringLiteral("DENVER=America/Denver, TOKYO=Asia/Tokyo, LONDON=Europe/London, NIGHT CITY=America/Los_Angeles");

// Every entry in order, without a limit and without checking the zones. A bare zone takes its last path
// component as label ("America/Los_Angeles" is LOS ANGELES); an entry whose zone is blank is dropped.
QList<WorldClock> parseZones(const QString& text);

// Whether the system's time-zone database knows the identifier.
bool isKnownZone(const QString& zone);

// The clocks on show: the first six of the setting's entries whose zone is known, or the four defaults
// when none is.
QList<WorldClock> shown(const QString& text);

// The zone of the identifier, or the user's own when the identifier names none.
QTimeZone zoneOf(const QString& zone);

// The clock at `now`, 24-hour or 12-hour with seconds; the day name follows the user's locale.
WorldClockRow row(const WorldClock& clock, const QDateTime& now, bool h24);

} // namespace WorldClockZones
