#include "core/ambient/WorldClockZones.h"

#include "core/drawer/WidgetConfig.h"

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

} // namespace WorldClockZones
