/*
 * Turns shell marks into command records through one optional running record: a prompt mark
 * creates it, an output mark gives it a start time and the command text reported before, and an
 * end mark moves it to the finished list. The start time separates a waiting prompt from a command
 * under way, so the end, restart and shell-exit paths test it first. The running record is
 * replaced through one setter, which signals only real changes.
 */
#include "core/shell/CommandTracker.h"

#include "core/shell/CommandRedactor.h"

CommandTracker::CommandTracker(QObject* parent) : QObject(parent) {}

std::optional<CommandRecord> CommandTracker::handle(const ShellEvent& event, qint64 row, const QDateTime& now)
{
    using Kind = ShellEvent::Kind;
    switch (event.kind) {
    case Kind::promptStart:
        // A prompt drawn again before anything ran (resize, Ctrl-C at the prompt) keeps the first record;
        // a started command whose end never came is abandoned, not recorded with a made-up end.
        if (!m_running || m_running->started)
            setRunning(newRecord(row));
        return std::nullopt;
    case Kind::currentCommand:
        // Masked before it is stored, because the record later copies this text as it stands.
        m_pendingCommand = CommandRedactor::redact(event.text);
        return std::nullopt;
    case Kind::outputStart: {
        // Output without an earlier prompt mark still gets a record; its prompt row and output row
        // are then the same.
        CommandRecord record = m_running ? *m_running : newRecord(row);
        record.outputRow = row;
        record.started = now;
        record.command = m_pendingCommand;
        // Cleared so that a later command whose text is not reported gets an empty text instead of
        // this one.
        m_pendingCommand.clear();
        setRunning(std::move(record));
        return std::nullopt;
    }
    case Kind::commandEnd:
        return finish(event, row, now);
    case Kind::inputStart:
    case Kind::promptReady:
    case Kind::cwd:
    case Kind::remoteHost:
    case Kind::ssh:
    case Kind::control:
    case Kind::rejected:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<CommandRecord> CommandTracker::finish(const ShellEvent& event, qint64 row, const QDateTime& now)
{
    if (!m_running || !m_running->started) {
        // An end without a started command (an empty Return) leaves nothing worth keeping.
        setRunning(std::nullopt);
        return std::nullopt;
    }
    CommandRecord record = *m_running;
    record.exit = event.exit;
    record.endRow = row;
    record.ended = now;

    m_records.append(record);
    // Trims from the front, where the oldest records are: the 501st append removes one.
    if (m_records.size() > maxRecords)
        m_records.remove(0, m_records.size() - maxRecords);
    // Sent before the running record is cleared, so a directly connected listener still sees the
    // command as running here, and finds it in the ledger by the time runningChanged arrives.
    emit recordsChanged();
    setRunning(std::nullopt);

    // Exactly 10.0 seconds is handed back, 9.9 is not; both are in the ledger by now.
    const std::optional<double> seconds = record.duration();
    if (seconds && *seconds >= longThreshold)
        return record;
    return std::nullopt;
}

void CommandTracker::outputRestarted(qint64 row)
{
    if (!m_running || !m_running->started)
        return;
    // Edits a copy, since setRunning compares old with new; a change made in place would look
    // equal and send no signal.
    CommandRecord record = *m_running;
    record.outputRow = row;
    setRunning(std::move(record));
}

void CommandTracker::shellEnded(std::optional<qint64> exit, const QDateTime& now)
{
    m_pendingCommand.clear();
    if (!m_running || !m_running->started) {
        setRunning(std::nullopt);
        return;
    }
    // No mark tells where the output stopped: the record ends on the last row it is known to have.
    finish(ShellEvent::commandEnd(exit), m_running->outputRow.value_or(m_running->promptRow), now);
}

std::optional<CommandRecord> CommandTracker::last() const
{
    if (m_records.isEmpty())
        return std::nullopt;
    return m_records.last();
}

void CommandTracker::clear()
{
    if (!m_records.isEmpty()) {
        m_records.clear();
        emit recordsChanged();
    }
    setRunning(std::nullopt);
}

void CommandTracker::forgetCommandText()
{
    bool changed = false;
    for (CommandRecord& record : m_records) {
        if (!record.command.isEmpty()) {
            record.command.clear();
            changed = true;
        }
    }
    if (changed)
        emit recordsChanged();
    if (m_running && !m_running->command.isEmpty()) {
        CommandRecord record = *m_running;
        record.command.clear();
        setRunning(std::move(record));
    }
    // Text still waiting for its output mark would otherwise reach the next record.
    m_pendingCommand.clear();
}

CommandRecord CommandTracker::newRecord(qint64 row)
{
    CommandRecord record;
    // Prompts that never run a command use up an id too, so ids in the ledger rise but may have
    // gaps.
    record.id = m_next++;
    record.promptRow = row;
    return record;
}

void CommandTracker::setRunning(std::optional<CommandRecord> record)
{
    if (m_running == record)
        return;
    m_running = std::move(record);
    emit runningChanged();
}
