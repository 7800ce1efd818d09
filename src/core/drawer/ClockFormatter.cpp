/*
 * Translates the pattern once, at construction, so that formatting a date only converts it to the
 * zone and prints it.
 */
#include "core/drawer/ClockFormatter.h"

#include <QLocale>

// m_qtPattern is built from m_pattern, not from the moved-out parameter, and so relies on
// m_pattern being declared first.
ClockFormatter::ClockFormatter(QString pattern, QTimeZone zone)
    : m_pattern(std::move(pattern)), m_qtPattern(qtPattern(m_pattern)),
      m_zone(zone.isValid() ? zone : QTimeZone::systemTimeZone())
{
}

QString ClockFormatter::string(const QDateTime& date) const
{
    return QLocale::c().toString(date.toTimeZone(m_zone), m_qtPattern);
}

// Walks the pattern in runs of equal letters: "EEEE h:mm a" becomes "dddd h:mm AP".
QString ClockFormatter::qtPattern(const QString& unicodePattern)
{
    QString out;
    bool quoted = false;
    for (qsizetype index = 0; index < unicodePattern.size();) {
        const QChar c = unicodePattern[index];
        // Quotes are copied through for Qt to interpret. A doubled quote toggles twice and leaves
        // the state unchanged.
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            ++index;
            continue;
        }
        qsizetype run = 1;
        while (index + run < unicodePattern.size() && unicodePattern[index + run] == c)
            ++run;
        if (!quoted && c == u'a')
            out += QStringLiteral("AP");
        else if (!quoted && c == u'E')
            out += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
        else
            out += unicodePattern.mid(index, run);
        index += run;
    }
    return out;
}
