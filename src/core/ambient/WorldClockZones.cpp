#include "core/ambient/WorldClockZones.h"

#include "core/drawer/ClockStyle.h"
#include "core/widgetkit/WidgetConfig.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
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

// The folders Qt reads zone files from.
const QStringList zoneFolders{QStringLiteral("/usr/share/zoneinfo"), QStringLiteral("/usr/lib/zoneinfo")};

// A name as the tz database spells them ("Etc/GMT+12", "America/Port-au-Prince"): relative, and no
// part starts with a dot, so none climbs out of the database's folder.
bool zoneNameShape(const QString& zone)
{
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Za-z0-9_+-][A-Za-z0-9._+-]*(/[A-Za-z0-9_+-][A-Za-z0-9._+-]*)*")));
    return zone.size() <= 128 && shape.match(zone).hasMatch();
}

// Whether the database holds a compiled zone of that name. Qt's own list of identifiers is the zone
// table's, which leaves out the aliases and Etc zones the database also has (GMT, US/Eastern, Etc/GMT+12).
bool hasZoneFile(const QString& zone)
{
    if (!zoneNameShape(zone))
        return false;
    for (const QString& folder : zoneFolders) {
        QFile file(folder + u'/' + zone);
        if (file.open(QIODevice::ReadOnly))
            return file.read(4) == "TZif";
    }
    return false;
}

bool inDatabase(const QString& zone)
{
    // The answer for a name does not change while the program runs; the redraw asks every second.
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QMutexLocker lock(&mutex);
    if (const auto found = known.constFind(zone); found != known.cend())
        return *found;
    const bool answer = hasZoneFile(zone) && QTimeZone(zone.toUtf8()).isValid();
    if (known.size() >= 256)
        known.clear();
    known.insert(zone, answer);
    return answer;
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
    return !zone.isEmpty() && (QTimeZone::isTimeZoneIdAvailable(zone.toUtf8()) || inDatabase(zone));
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
