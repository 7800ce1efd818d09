#pragma once
// What the command ledger widget shows of a tab's finished commands: the newest ones, today's slowest
// and the failure streaks. Pure: the widget recomputes it from the tracker's records on every redraw.
#include "core/shell/CommandRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

struct LedgerSummary {
    struct Row {
        qint64 id = 0;
        QString text;        // redacted again, whatever the tracker holds
        qint64 exit = 0;     // 0 when the record has none
        double duration = 0; // seconds; 0 when a time is missing, negative after a clock change
        qint64 row = 0;      // absolute buffer row: the output, else the prompt

        bool operator==(const Row&) const = default;
    };

    QList<Row> rows; // newest first
    std::optional<Row> slowestToday;
    int failStreak = 0;
    int longestStreakToday = 0;

    bool operator==(const LedgerSummary&) const = default;

    // `records` oldest first, as the tracker keeps them. Records up to `clearedThrough`, unfinished ones
    // and ones without command text are left out of everything. "Today" is `now`'s date in `zone`.
    static LedgerSummary make(const QList<CommandRecord>& records, qint64 clearedThrough, int limit,
                              const QDateTime& now, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // "0.25s", "12.3s", "2m07s", "1h05m".
    static QString duration(double seconds);
};
