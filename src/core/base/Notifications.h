#pragma once
// The program-wide messages between subsystems that know nothing of each other: the shell's control
// verbs going to the window that owns the shell, a shell having been started, and the command ledger
// asking a terminal to show a command. One object for the whole process; emitted and received on the
// main thread.
#include "core/base/QuorCommand.h"

#include <QObject>
#include <QUuid>
#include <QVariant>
#include <optional>

class SessionContext;

class Notifications : public QObject {
    Q_OBJECT
public:
    static Notifications& shared();

signals:
    // An accepted control verb of a shell. `session` names the posting tab; none when that tab has
    // already gone, so no window carries the verb out.
    void quorControl(const QuorCommand& command, const std::optional<QUuid>& session);
    // A tab's shell was launched.
    void quorShellStarted(const QUuid& session);
    // Show the command at absolute buffer row `row` in the terminal whose model is `session`. The row
    // comes from outside the terminal: receivers act only when it holds an integer.
    void quorLedgerJump(SessionContext* session, const QVariant& row);
    // A widget secret in the keyring was written or removed; widgets holding one read it again.
    void quorTermSecretsChanged();

private:
    Notifications() = default;
};
