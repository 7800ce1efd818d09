#pragma once
// Builds a session's command ledger from the shell's prompt and command marks. The bridge feeds it every
// parsed event with the cursor's absolute row; views watch `records` and `running` through the signals.
// Main thread only.
#include "core/shell/CommandRecord.h"
#include "core/shell/ShellEvent.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <optional>

class CommandTracker : public QObject {
    Q_OBJECT
public:
    static constexpr double longThreshold = 10.0; // seconds; a finished command this long is handed back
    static constexpr qsizetype maxRecords = 500;

    explicit CommandTracker(QObject* parent = nullptr);

    // Finished commands, oldest first.
    const QList<CommandRecord>& records() const { return m_records; }
    const std::optional<CommandRecord>& running() const { return m_running; }
    qint64 next() const { return m_next; }
    const QString& pendingCommand() const { return m_pendingCommand; }

    // Applies the event; returns the record it finished when that command ran at least `longThreshold`.
    std::optional<CommandRecord> handle(const ShellEvent& event, qint64 row, const QDateTime& now);

    // The running command cleared the screen: what it printed now begins at `row`, wherever its start was
    // reported.
    void outputRestarted(qint64 row);

    // The shell itself ended: a command it was running (`exit 3`, or one cut off by the shell's death)
    // ends with the shell's status; a prompt with nothing started is dropped. Nothing runs afterwards.
    void shellEnded(std::optional<qint64> exit, const QDateTime& now);

    // The newest finished record.
    std::optional<CommandRecord> last() const;

    // Forgets the ledger and the running command; ids keep counting so a record is never mistaken for
    // an older one with the same id.
    void clear();

    // Drops every command text but keeps the rows, times and exit statuses.
    void forgetCommandText();

signals:
    void recordsChanged();
    void runningChanged();

private:
    void setRunning(std::optional<CommandRecord> record);
    CommandRecord newRecord(qint64 row);
    std::optional<CommandRecord> finish(const ShellEvent& event, qint64 row, const QDateTime& now);

    QList<CommandRecord> m_records;
    std::optional<CommandRecord> m_running;
    qint64 m_next = 0;
    QString m_pendingCommand;
};
