#pragma once
// One shell session: the shell running in one terminal view, with its model, its bridge to the shell's
// reports and the flags the pane and the prompt machinery keep per shell. The main window shows the tab
// registry's main session; every tab window makes one of its own. Shared by the registry, the window and
// its views (std::shared_ptr); everything that must not keep a session alive holds a weak_ptr.
// Main thread only.
#include "core/term/ShellSessions.h"
#include "ui/term/TerminalView.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class SessionContext;
class ShellBridge;

class TermSession : public ShellSessions::Session, public std::enable_shared_from_this<TermSession> {
public:
    // Every session has a model of its own; the main one is never closed by the registry.
    explicit TermSession(bool main);
    ~TermSession() override;
    TermSession(const TermSession&) = delete;
    TermSession& operator=(const TermSession&) = delete;

    const QUuid& id() const { return m_id; }
    SessionContext& ctx() const { return *m_ctx; }
    bool isMain() const { return m_isMain; }

    // Empty until the pane makes the view, and again once the view is gone.
    TerminalView* view() const { return m_view; }
    void setView(TerminalView* view) { m_view = view; }
    ShellBridge* bridge() const { return m_bridge.get(); }
    void setBridge(std::unique_ptr<ShellBridge> bridge);

    // What runs in place of the login shell: an absolute program and its arguments; empty for the
    // login shell. Set before the first launch; restarts run it again. `environment` is the caller's
    // (none: the fixed one every shell gets); `hold` keeps the window once the command has ended.
    const QStringList& command() const { return m_command; }
    void setCommand(const QStringList& command, const std::optional<QStringList>& environment = std::nullopt,
                    bool hold = false);
    const std::optional<QStringList>& commandEnvironment() const { return m_commandEnvironment; }
    bool holdsCommand() const { return m_holdCommand; }
    // The file name of what runs: the command's program, else $SHELL's (zsh without one).
    QString programName() const;
    // What closing the tab would end besides a shell at its prompt: the program holding the terminal,
    // the window's own command included; none without a view.
    std::optional<QString> foregroundProgram() const;

    // The theme the shell was last launched with.
    const std::optional<QString>& themeID() const { return m_themeID; }
    void setThemeID(const QString& id) { m_themeID = id; }

    // Installed at every launch; cleared when the tab closes so a closed tab is never relaunched.
    void setRestartAction(std::function<void()> action) { m_restart = std::move(action); }
    bool hasRestartAction() const { return bool(m_restart); }

    // A restart has hung up the old shell and waits for its exit.
    bool pendingRestart() const { return m_pendingRestart; }
    void setPendingRestart(bool pending) { m_pendingRestart = pending; }
    void setPromptHandlerReady(bool ready) { m_promptHandlerReady = ready; }

    // As the shell last set it, already sanitised.
    const QString& terminalTitle() const { return m_terminalTitle; }
    void setTerminalTitle(const QString& title) { m_terminalTitle = title; }
    // The user's tab name, already cleaned; none for the automatic title.
    const std::optional<QString>& customName() const { return m_customName; }
    void setCustomName(const std::optional<QString>& name) { m_customName = name; }

    QString automaticTitle() const;
    QString displayTitle() const;

    // ---- what prompt changes need of a tab ----
    SessionContext& model() override { return *m_ctx; }
    bool hasView() const override { return !m_view.isNull(); }
    bool promptHandlerReady() const override { return m_promptHandlerReady; }
    bool runsOwnCommand() const override { return !m_command.isEmpty(); }
    bool pendingPromptRestart() const override { return m_pendingPromptRestart; }
    void setPendingPromptRestart(bool pending) override { m_pendingPromptRestart = pending; }
    // Runs the installed restart action, if any.
    void restartShell() override;
    int backgroundJobs() const override;
    bool confirmRestart(int jobs) override;

private:
    QUuid m_id;
    bool m_isMain;
    std::unique_ptr<SessionContext> m_ownCtx;
    SessionContext* m_ctx;
    QPointer<TerminalView> m_view;
    std::unique_ptr<ShellBridge> m_bridge;
    QStringList m_command;
    std::optional<QStringList> m_commandEnvironment;
    bool m_holdCommand = false;
    std::optional<QString> m_themeID;
    std::function<void()> m_restart;
    bool m_pendingRestart = false;
    bool m_promptHandlerReady = false;
    bool m_pendingPromptRestart = false;
    QString m_terminalTitle;
    std::optional<QString> m_customName;
};
