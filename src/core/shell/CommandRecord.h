#pragma once
// One command of a session's ledger: where its prompt, output and end lie in the terminal buffer
// (absolute rows, scroll-back included), its masked command line, exit status and times.
#include <QDateTime>
#include <QString>
#include <optional>

struct CommandRecord {
    qint64 id = 0;
    qint64 promptRow = 0;
    std::optional<qint64> outputRow;
    std::optional<qint64> endRow;
    QString command; // already masked; empty when the shell reported none
    std::optional<qint64> exit;
    std::optional<QDateTime> started; // when output started
    std::optional<QDateTime> ended;

    bool finished() const { return ended.has_value(); }

    // Seconds from start to end; none until both are known. A clock change can make it negative.
    std::optional<double> duration() const;

    bool operator==(const CommandRecord& other) const = default;
};
