#pragma once
// What the program knows about one tab's shell: directory, process, exit status, the ssh host, the masked
// command now running, the tab's command ledger and its toast. Every tab owns one; which of them is the
// focused tab's is the tab registry's answer. The tab's bridge and pane write it, the bars, overlays and
// widgets watch it.
// Main thread only.
#include "core/base/QuorCommand.h"
#include "core/network/SSHOptions.h"
#include "core/shell/CommandTracker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class SessionContext : public QObject {
    Q_OBJECT
public:
    using TextProvider = std::function<std::optional<QString>()>;

    explicit SessionContext(QObject* parent = nullptr);

    const QString& cwd() const { return m_cwd; }
    void setCwd(const QString& cwd);

    // 0 while no shell runs.
    qint32 shellPID() const { return m_shellPID; }
    void setShellPID(qint32 pid) { m_shellPID = pid; }

    // none while the shell runs
    std::optional<qint32> shellExitCode() const { return m_shellExitCode; }
    void setShellExitCode(std::optional<qint32> code);

    // Turns true at the first applied directory report; until then readers call refreshCwd() first.
    bool cwdFromOSC() const { return m_cwdFromOSC; }
    void setCwdFromOSC(bool fromOSC) { m_cwdFromOSC = fromOSC; }

    // The terminal's text, for the assistant widget; installed by the tab's pane.
    const TextProvider& terminalContext() const { return m_terminalContext; }
    void setTerminalContext(TextProvider provider) { m_terminalContext = std::move(provider); }

    // The file name of what the tab runs: its login shell ("zsh") or the command it was opened with.
    inline static const QString defaultProgramName = QStringLiteral("zsh");
    const QString& programName() const { return m_programName; }
    void setProgramName(const QString& name);

    const std::optional<QString>& sshHost() const { return m_sshHost; }
    // With what the tab's ssh needs besides the host to reach it (port, identity, jump hosts).
    void setSshHost(const std::optional<QString>& host, const SSH::Options& options = {});
    const SSH::Options& sshOptions() const { return m_sshOptions; }

    // Already masked by the caller; empty when nothing runs.
    const QString& currentCommand() const { return m_currentCommand; }
    void setCurrentCommand(const QString& command);

    CommandTracker& tracker() { return m_tracker; }
    const CommandTracker& tracker() const { return m_tracker; }

    const std::optional<QString>& toast() const { return m_toast; }
    // Shows `text` and clears it after `seconds`, unless a different text has replaced it by then. The
    // timer belongs to the context and dies with it.
    void showToast(const QString& text, double seconds);
    // Takes the toast down now (the user dismissed it); its pending timer then finds nothing to clear.
    void clearToast();

    // cwd with the home folder shortened to "~", cleaned as outside text: a folder's name may hold
    // controls and direction overrides that would reorder what is shown around them.
    QString displayCwd() const;
    // A path with the home folder shown as "~".
    static QString abbreviateHome(const QString& path);

    // Asks the system for the shell's directory off the main thread and sets cwd when it differs; `done`
    // then runs on the main thread (also when nothing was found). An answer that arrives after the shell
    // was replaced is dropped.
    void refreshCwd(std::function<void()> done = {});

    // The working directory of a process as the system reports it; none when it cannot be read (gone,
    // not ours, or its directory was deleted). Blocking but quick: reads /proc.
    static std::optional<QString> processCwd(qint32 pid);

signals:
    void cwdChanged();
    void shellExitCodeChanged();
    void sshHostChanged();
    void programNameChanged();
    void currentCommandChanged();
    void toastChanged();
    // After any of the above.
    void changed();

    // An accepted control verb of this tab's shell; the window that shows the tab carries it out.
    void quorControl(const QuorCommand& command);
    // This tab's shell was launched.
    void quorShellStarted();
    // Show the command at absolute buffer row `row` in this tab's terminal. The row comes from outside
    // the terminal: receivers act only when it holds an integer.
    void quorLedgerJump(const QVariant& row);

private:
    void notify(void (SessionContext::*signal)());

    QString m_cwd;
    qint32 m_shellPID = 0;
    std::optional<qint32> m_shellExitCode;
    bool m_cwdFromOSC = false;
    TextProvider m_terminalContext;
    QString m_programName = defaultProgramName;
    std::optional<QString> m_sshHost;
    SSH::Options m_sshOptions;
    QString m_currentCommand;
    CommandTracker m_tracker;
    std::optional<QString> m_toast;
    quint64 m_toastDismissals = 0;
};
