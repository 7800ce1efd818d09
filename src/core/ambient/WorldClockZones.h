#pragma once
// The world clocks' "zones" setting: "LABEL=Area/City" entries, or bare zone names, separated by commas.
// The widget and the settings validation read it the same way.
#include <QList>
#include <QString>

struct WorldClock {
    QString label; // upper case
    QString zone;  // as written; may name no known time zone
    bool operator==(const WorldClock&) const = default;
};

namespace WorldClockZones {

inline const QString defaultZones =
    QStringLiteral("DENVER=America/Denver, TOKYO=Asia/Tokyo, LONDON=Europe/London, NIGHT CITY=America/Los_Angeles");

// Every entry in order, without a limit and without checking the zones. A bare zone takes its last path
// component as label ("America/Los_Angeles" is LOS ANGELES); an entry whose zone is blank is dropped.
QList<WorldClock> parseZones(const QString& text);

// Whether the system's time-zone database knows the identifier.
bool isKnownZone(const QString& zone);

} // namespace WorldClockZones
