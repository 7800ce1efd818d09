#include "core/ambient/WorldClockZones.h"

#include "core/drawer/ClockStyle.h"
#include "core/drawer/WidgetConfig.h"

#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace WorldClockZones {

namespace {

// Splits at the first "=" that ends a non-empty part; empty parts are dropped and do not use up the
// split, so "=Asia/Tokyo" is one part and "A==B" gives "A" and "=B".
QStringList splitAtFirstEquals(const QString& piece)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype index = 0; index < piece.size(); ++index) {
        if (piece[index] != u'=')
            continue;
        if (index > start) {
            parts << piece.mid(start, index - start);
            start = index + 1;
            break;
        }
        start = index + 1;
    }
    if (start < piece.size())
        parts << piece.mid(start);
    return parts;
}

QString labelFromZone(const QString& zone)
{
    const QStringList components = zone.split(u'/', Qt::SkipEmptyParts);
    if (components.isEmpty())
        return zone;
    QString label = components.last();
    label.replace(u'_', u' ');
    return label;
}

} // namespace

QList<WorldClock> parseZones(const QString& text)
{
    QList<WorldClock> clocks;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        QStringList parts = splitAtFirstEquals(piece);
        for (QString& part : parts)
            part = trimmedBlanks(part);
        if (parts.isEmpty() || parts.last().isEmpty())
            continue;
        const QString zone = parts.last();
        const QString label = parts.size() == 2 ? parts.first() : labelFromZone(zone);
        clocks.append({label.toUpper(), zone});
    }
    return clocks;
}

bool isKnownZone(const QString& zone)
{
    return !zone.isEmpty() && QTimeZone::isTimeZoneIdAvailable(zone.toUtf8());
}

QList<WorldClock> shown(const QString& text)
{
    QList<WorldClock> clocks;
    for (const WorldClock& clock : parseZones(text)) {
        if (clocks.size() == maxShown)
            break;
        if (isKnownZone(clock.zone))
            clocks.append(clock);
    }
    return clocks.isEmpty() ? parseZones(defaultZones) : clocks;
}

QTimeZone zoneOf(const QString& zone)
{
    return isKnownZone(zone) ? QTimeZone(zone.toUtf8()) : QTimeZone::systemTimeZone();
}

WorldClockRow row(const WorldClock& clock, const QDateTime& now, bool h24)
{
    const QTimeZone zone = zoneOf(clock.zone);
    const QDateTime there = now.toTimeZone(zone);
    const int hour = there.time().isValid() ? there.time().hour() : 12;
    WorldClockRow row;
    row.label = clock.label;
    row.day = hour >= 6 && hour < 18;
    row.weekday = QLocale::system().toString(there, QStringLiteral("ddd")).toUpper();
    row.time = ClockStyle::string(now, h24, true, zone);
    return row;
}

} // namespace WorldClockZones
