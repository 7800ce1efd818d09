#pragma once
// What a tab's shell bridge decides without looking at a terminal: which reports it takes, the texts it
// shows, how a finished command's output is cleaned up for copying, and which command marks the gutter
// may draw. Pure; safe on any thread.
#include "core/base/QuorCommand.h"
#include "core/shell/CommandRecord.h"
#include "core/shell/ShellOSC.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace ShellBridgeRules {

inline constexpr qsizetype markWindow = 300;        // newest finished records that may carry a gutter mark
inline constexpr qsizetype toastCommandLength = 40; // characters of a command shown in a toast
inline constexpr double longCommandToastSeconds = 10;
inline constexpr double copiedToastSeconds = 3;
inline constexpr double noOutputToastSeconds = 4;
inline constexpr double lostRowsToastSeconds = 6; // a longer text, and one that tells of a loss

// The integration's report codes. Called on the terminal's reader thread for every OSC, so it only
// compares integers.
constexpr bool isShellCode(int code)
{
    for (const qint64 c : ShellOSC::codes)
        if (c == code)
            return true;
    return false;
}

// "✓  make finished in 1m 15s" or "✗ exit 2  make finished in 12s".
QString longCommandToast(const CommandRecord& record);

// The verb and its arguments as one readable line, for the log.
QString describe(const QuorCommand& command);

// Lines of a command's output (rows the terminal wrapped already joined) as copied: trailing white space
// off every line, line breaks trimmed at both ends; none when nothing is left.
std::optional<QString> cleanOutput(const QStringList& lines);

// "Copied last output (N lines)", N counting the non-empty lines as printed; when the output's first
// `lostRows` rows were no longer kept, followed by "; the first M lines are no longer in the scrollback",
// M counting those rows: a row gone takes its wrap mark along, so the lines it held are not known.
QString copiedToast(const QString& text, qint64 lostRows = 0);
// Nothing of the output is kept any more, its `lostRows` rows all gone.
QString lostOutputToast(qint64 lostRows);
QString noOutputToast(bool integrationEnabled);

// The row of a ledger jump: only a value that holds an integer names a row.
std::optional<qint64> integerRow(const QVariant& row);

// Where a ledger jump to `row` (a command's first output row, or its prompt row when it printed nothing)
// puts the top of the view: the prompt row of the record it names, so the command line shows above its
// output; no higher than `firstRow`, the oldest row the terminal keeps. `row` itself when no record names it.
qint64 jumpTop(const QList<CommandRecord>& records, qint64 row, qint64 firstRow);

// A prompt drawn at `promptRow` at or above a finished command's rows means the screen was cleared or
// the cursor sent back over them: the command's rows now hold other text. A command that cleared the
// screen itself begins at its output, above its prompt.
bool overwrittenBy(const CommandRecord& record, qint64 promptRow);

struct Mark {
    qint64 row = 0; // on the viewport, 0 = top
    bool succeeded = false;
    bool operator==(const Mark&) const = default;
};

// Marks of the newest `markWindow` finished records whose prompt row is on view ([topRow, topRow +
// rows)) and still kept by the terminal (at or after `firstRow`). Records without an exit status, and
// those `stale` names, get none. Oldest first.
QList<Mark> visibleMarks(const QList<CommandRecord>& records, qint64 topRow, int rows, qint64 firstRow,
                         const std::function<bool(const CommandRecord&)>& stale = {});

} // namespace ShellBridgeRules
