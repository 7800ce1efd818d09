// SessionLog: the names of log files and the header that opens each one.
#include "core/base/Graphemes.h"
#include "core/term/SessionLog.h"

namespace {

// Both the file name and the header take their numbers from stampOf(), so the same `at` and
// calendar give the same date and time in both.
struct Stamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// A component the date or time cannot give counts as 0.
Stamp stampOf(const QDateTime& at, const QCalendar& calendar)
{
    Stamp s;
    const QDate date = at.date();
    if (date.isValid()) {
        // The calendar affects only year, month and day; the time of day is read directly.
        const QCalendar::YearMonthDay parts = calendar.partsFromDate(date);
        if (parts.isValid()) {
            s.year = parts.year;
            s.month = parts.month;
            s.day = parts.day;
        }
    }
    const QTime time = at.time();
    if (time.isValid()) {
        s.hour = time.hour();
        s.minute = time.minute();
        s.second = time.second();
    }
    return s;
}

// Judges a character by its first code point, so an "e" followed by a combining accent is kept
// whole, accent included.
bool keepsInName(const QString& character)
{
    const QList<uint> scalars = character.toUcs4();
    if (scalars.isEmpty())
        return false;
    const uint first = scalars.first();
    return QChar::isLetter(first) || QChar::isNumber(first) || first == u'-' || first == u'.';
}

// A user or host as the header shows it: as given, but a line feed, another control character or a
// line separator cannot start a line of its own (the host may come from a remote shell's report).
QString headerField(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // Going by code points keeps a surrogate pair together, so it is classified and copied as one
    // character.
    for (const char32_t scalar : value.toUcs4()) {
        switch (QChar::category(scalar)) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            // Dropped without a replacement: "a", line feed, "b" comes out as "ab".
            continue;
        default:
            out += QString::fromUcs4(&scalar, 1);
        }
    }
    return out;
}

} // namespace

// The limit counts the pieces from Graphemes::split, not UTF-16 units, and an underscore that
// stands for a run counts as one. " my host!! " is trimmed, becomes "my_host_" and ends as
// "my_host".
QString SessionLog::sanitize(const QString& s, const QString& fallback, qsizetype maxLength)
{
    QString out;
    qsizetype characters = 0;
    bool lastWasUnderscore = false;
    for (const QString& character : Graphemes::split(s.trimmed())) {
        if (characters >= maxLength)
            break;
        if (keepsInName(character)) {
            out += character;
            lastWasUnderscore = false;
            ++characters;
        } else if (!lastWasUnderscore) {
            out += u'_';
            lastWasUnderscore = true;
            ++characters;
        }
    }
    // Stripping comes after the limit, so the result can be shorter than maxLength: with a limit
    // of 3, "my host" gives "my_" and then "my". "!!!" shrinks to nothing and yields the fallback.
    while (out.startsWith(u'_'))
        out.remove(0, 1);
    while (out.endsWith(u'_'))
        out.chop(1);
    return out.isEmpty() ? fallback : out;
}

// User "ada" on "box.local" at 09:07:02 on 5 March 2024 gives
// "ada_box.local_2024-03-05_090702.txt" in the Gregorian calendar. The zero padding makes names of
// one user and host sort by time for four-digit years.
QString SessionLog::makeFilename(const QString& user, const QString& host, const QDateTime& at,
                                 const QCalendar& calendar)
{
    const Stamp t = stampOf(at, calendar);
    return sanitize(user, QStringLiteral("User"), maxNamePartLength) + u'_' +
           sanitize(host, QStringLiteral("Host"), maxNamePartLength) + u'_' +
           QString::asprintf("%04d-%02d-%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second) +
           QStringLiteral(".txt");
}

// User and host go through headerField() and not sanitize(), so spaces and punctuation that the
// file name loses stay readable here.
QString SessionLog::header(const QString& user, const QString& host, const QDateTime& at, const QCalendar& calendar)
{
    const Stamp t = stampOf(at, calendar);
    QString text;
    text += QStringLiteral("# QuorTerm session log\n");
    text += QStringLiteral("# User: ") + headerField(user) + u'\n';
    text += QStringLiteral("# Host: ") + headerField(host) + u'\n';
    text += QStringLiteral("# Login date: ") + QString::asprintf("%04d-%02d-%02d", t.year, t.month, t.day) + u'\n';
    text += QStringLiteral("# Login time: ") + QString::asprintf("%02d:%02d:%02d", t.hour, t.minute, t.second) + u'\n';
    text += QStringLiteral("# Local only \u2014 never uploaded by QuorTerm.\n");
    text += u'\n';
    return text;
}
