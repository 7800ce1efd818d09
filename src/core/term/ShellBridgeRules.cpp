/*
 * Turns records and reports of a shell's commands into texts, clipboard content, row numbers and
 * gutter marks. The functions keep no state and work from their arguments alone, so they can be
 * called in any order. Bad or missing input gives an empty result or a neutral text, not an error.
 * Rows are absolute terminal rows until visibleMarks subtracts the top of the view, and both it
 * and jumpTop expect the records oldest first, because they treat the end of the list as the
 * newest.
 */
#include "core/term/ShellBridgeRules.h"

#include "core/base/Graphemes.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ShellBridgeRules {

QString longCommandToast(const CommandRecord& record)
{
    // Stays 0 when either time is missing, so the toast then says "0s". Rounding is to the nearest
    // second: 1499 ms gives 1 and 1500 ms gives 2.
    qint64 seconds = 0;
    if (record.started && record.ended)
        seconds = std::llround(double(record.started->msecsTo(*record.ended)) / 1000.0);

    QString command = record.command;
    // Counts and cuts through Graphemes, so both use the same unit. A command of exactly 40 stays
    // whole; one of 41 keeps 40 and gains the ellipsis.
    if (Graphemes::count(command) > toastCommandLength)
        command = Graphemes::prefix(command, toastCommandLength) + QChar(0x2026);
    if (command.isEmpty())
        command = QStringLiteral("command");

    // A record without an exit status is shown as a success, whereas visibleMarks gives such a
    // record no mark.
    const QString status =
        (!record.exit || *record.exit == 0) ? QStringLiteral("✓") : QStringLiteral("✗ exit %1").arg(*record.exit);
    QString duration;
    // Minutes are the largest unit: 75 seconds give "1m 15s" and 3600 give "60m 0s".
    if (seconds >= 60)
        duration = QStringLiteral("%1m ").arg(seconds / 60);
    duration += QStringLiteral("%1s").arg(seconds % 60);
    return status + QStringLiteral("  ") + command + QStringLiteral(" finished in ") + duration;
}

QString describe(const QuorCommand& command)
{
    using Kind = QuorCommand::Kind;
    switch (command.kind) {
    case Kind::theme:
        return QStringLiteral("theme ") + command.text;
    case Kind::prompt:
        return QStringLiteral("prompt ") + command.text;
    case Kind::widget:
        return QStringLiteral("widget %1 %2").arg(command.slot).arg(command.widgetKind);
    case Kind::snap:
        return QStringLiteral("snap ") + command.path;
    case Kind::tabName:
        return command.name ? QStringLiteral("tabname ") + *command.name : QStringLiteral("tabname (cleared)");
    case Kind::hack:
        return QStringLiteral("hack");
    case Kind::drawer:
        return QStringLiteral("drawer");
    case Kind::clear:
        return QStringLiteral("clear");
    }
    return QStringLiteral("unknown");
}

std::optional<QString> cleanOutput(const QStringList& lines)
{
    // With the Unicode option \s also matches blanks outside ASCII, such as a no-break space.
    // Applied line by line, so the breaks between lines survive.
    static const QRegularExpression trailing(QStringLiteral("\\s+$"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList kept;
    kept.reserve(lines.size());
    for (const QString& line : lines)
        kept << QString(line).remove(trailing);
    QString text = kept.join(u'\n');
    // Only line breaks go at the ends, so the first line keeps its indent: "\n  a\n" ends with
    // from 1 and to 4 and leaves "  a".
    qsizetype from = 0, to = text.size();
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    while (from < to && isBreak(text[from]))
        ++from;
    while (to > from && isBreak(text[to - 1]))
        --to;
    text = text.mid(from, to - from);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString copiedToast(const QString& text, qint64 lostRows)
{
    const qsizetype lines = text.split(u'\n', Qt::SkipEmptyParts).size();
    QString toast = QStringLiteral("Copied last output (%1 lines)").arg(lines);
    if (lostRows > 0)
        toast += QStringLiteral("; the first %1 lines are no longer in the scrollback").arg(lostRows);
    return toast;
}

QString lostOutputToast(qint64 lostRows)
{
    return QStringLiteral("Nothing copied: the last output's %1 lines are no longer in the scrollback").arg(lostRows);
}

QString noOutputToast(bool integrationEnabled)
{
    return integrationEnabled ? QStringLiteral("No finished command output yet")
                              : QStringLiteral("Copy Last Output needs shell integration (Shell menu)");
}

qint64 jumpTop(const QList<CommandRecord>& records, qint64 row, qint64 firstRow)
{
    // Newest first: after a clear, an older record may name the same row for text that is gone.
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        if (it->outputRow.value_or(it->promptRow) == row && it->promptRow <= row)
            return std::max(it->promptRow, std::min(firstRow, row));
    return row;
}

std::optional<qint64> integerRow(const QVariant& row)
{
    // The stored type decides, because toLongLong would also convert a text such as "12", a double
    // or a boolean.
    switch (row.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return row.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong value = row.toULongLong();
        // A larger value would turn negative in the cast and name a row that does not exist.
        if (value > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    default:
        return std::nullopt; // text, doubles, booleans: not a row
    }
}

bool overwrittenBy(const CommandRecord& record, qint64 promptRow)
{
    if (!record.finished())
        return false;
    const qint64 first = std::min(record.promptRow, record.outputRow.value_or(record.promptRow));
    // The second comparison is strict because the next prompt may start right on the end row. For
    // rows 20 to 25, a prompt at 25 leaves the record valid, while one at 22 overwrites it.
    return first >= promptRow || (record.endRow && *record.endRow > promptRow);
}

QList<Mark> visibleMarks(const QList<CommandRecord>& records, qint64 topRow, int rows, qint64 firstRow,
                         const std::function<bool(const CommandRecord&)>& stale)
{
    QList<Mark> marks;
    if (rows <= 0)
        return marks;
    // The window is taken before any filtering, so skipped records use up places in it: of 450
    // records the loop looks at indexes 150 to 449.
    const qsizetype from = std::max<qsizetype>(0, records.size() - markWindow);
    for (qsizetype i = from; i < records.size(); ++i) {
        const CommandRecord& record = records[i];
        if (!record.exit || record.promptRow < firstRow)
            continue;
        const qint64 row = record.promptRow - topRow;
        if (row < 0 || row >= rows)
            continue;
        // Asked last, so the callback runs only for records that would otherwise get a mark. An
        // empty function must not be called, hence the first test.
        if (stale && stale(record))
            continue;
        marks.append(Mark{row, *record.exit == 0});
    }
    return marks;
}

} // namespace ShellBridgeRules
