#pragma once
// A time formatter fixed to one date pattern (Unicode date-pattern letters, as the clocks specify them)
// and one time zone, always in the C locale: "AM"/"PM" and Latin digits whatever the user's region.
#include <QDateTime>
#include <QString>
#include <QTimeZone>

class ClockFormatter {
public:
    // An invalid zone formats in the system's zone.
    ClockFormatter(QString pattern, QTimeZone zone);

    QString pattern() const { return m_pattern; }
    QTimeZone timeZone() const { return m_zone; }

    QString string(const QDateTime& date) const;

    // Qt's spelling of a Unicode date pattern: "a" becomes "AP" (Qt's own "a" prints "pm"), "EEE" a day
    // name; quoted text stays literal.
    static QString qtPattern(const QString& unicodePattern);

private:
    QString m_pattern;
    QString m_qtPattern;
    QTimeZone m_zone;
};
