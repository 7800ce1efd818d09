/*
 * Filters a tab's records once and derives the rows, today's figures and the current failure
 * streak from that one list. The limit cuts only the rows; the other figures look at every record
 * that passed the filter. The current streak may reach back past midnight, while the longest one
 * counts today's records alone.
 */
#include "core/shell/LedgerSummary.h"

#include "core/shell/CommandRedactor.h"

#include <cmath>
#include <limits>

namespace {

bool isBlankText(const QString& text)
{
    for (const QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

bool failed(const CommandRecord& record)
{
    // A record without an exit code is no failure, so it ends a streak.
    return record.exit && *record.exit != 0;
}

LedgerSummary::Row rowOf(const CommandRecord& record)
{
    LedgerSummary::Row row;
    row.id = record.id;
    row.text = CommandRedactor::redact(record.command);
    row.exit = record.exit.value_or(0);
    row.duration = record.duration().value_or(0.0);
    row.row = record.outputRow.value_or(record.promptRow);
    return row;
}

} // namespace

LedgerSummary LedgerSummary::make(const QList<CommandRecord>& records, qint64 clearedThrough, int limit,
                                  const QDateTime& now, const QTimeZone& zone)
{
    // Points into `records`, which must stay unchanged until the summary is built.
    QList<const CommandRecord*> visible;
    for (const CommandRecord& record : records)
        if (record.id > clearedThrough && record.ended && !isBlankText(record.command))
            visible << &record;

    LedgerSummary summary;
    // A negative limit gives no rows. With 5 records and a limit of 2, the loop visits indexes 4
    // and 3.
    const qsizetype keep = std::min<qsizetype>(visible.size(), std::max(limit, 0));
    for (qsizetype i = visible.size() - 1; i >= visible.size() - keep; --i)
        summary.rows << rowOf(*visible[i]);

    const QDate today = now.toTimeZone(zone).date();
    int run = 0;
    std::optional<double> slowest;
    for (const CommandRecord* record : visible) {
        // The end time decides the day, so a command begun yesterday and finished today counts.
        if (record->ended->toTimeZone(zone).date() != today)
            continue;
        const double seconds = record->duration().value_or(0.0);
        // The strict comparison keeps the earlier of two equally slow commands.
        if (!slowest || seconds > *slowest) {
            slowest = seconds;
            summary.slowestToday = rowOf(*record);
        }
        // Exit codes 1, 1, 0, 1 give runs of 1, 2, 0, 1 and so a longest streak of 2.
        run = failed(*record) ? run + 1 : 0;
        summary.longestStreakToday = std::max(summary.longestStreakToday, run);
    }

    for (qsizetype i = visible.size() - 1; i >= 0 && failed(*visible[i]); --i)
        ++summary.failStreak;
    return summary;
}

QString LedgerSummary::duration(double seconds)
{
    // NaN would slip through every comparison below and reach the integer conversion, which is
    // undefined for it.
    if (std::isnan(seconds))
        seconds = 0;
    if (seconds < 1)
        return QString::asprintf("%.2fs", seconds);
    if (seconds < 60)
        return QString::asprintf("%.1fs", seconds);
    // Truncated toward zero; an absurd span is held below what the integer can take.
    const auto whole = qint64(std::min(seconds, double(std::numeric_limits<qint64>::max() / 2)));
    // Seconds are dropped here: 3959 gives 1 hour and 359 / 60 = 5 minutes, "1h05m".
    if (whole >= 3600)
        return QString::asprintf("%lldh%02lldm", whole / 3600, (whole % 3600) / 60);
    return QString::asprintf("%lldm%02llds", whole / 60, whole % 60);
}
