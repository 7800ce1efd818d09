/*
 * Keeps what one shell session runs and works out its names, its running jobs and its restart from
 * that. The command stored by setCommand() feeds the program name, the foreground check and the
 * automatic title; while it is empty, $SHELL is consulted instead. The session owns its context
 * and bridge but only observes the view, so code that needs the view allows for its absence.
 */
#include "ui/term/TermSession.h"

#include "core/shell/SessionContext.h"
#include "core/shell/TabName.h"
#include "core/term/ShellJobs.h"
#include "core/term/TabTitle.h"
#include "core/term/TerminalPaneRules.h"
#include "ui/kit/ThemedPopup.h"
#include "ui/term/ShellBridge.h"
#include "ui/term/TerminalPane.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

TermSession::TermSession(bool main)
    : m_id(QUuid::createUuid()), m_isMain(main), m_ownCtx(std::make_unique<SessionContext>()), m_ctx(m_ownCtx.get())
{
    m_ctx->setProgramName(programName());
}

namespace {

std::optional<QString> shellVariable()
{
    // An unset and an empty variable both count as no shell.
    const QString shell = qEnvironmentVariable("SHELL");
    return shell.isEmpty() ? std::nullopt : std::optional(shell);
}

} // namespace

void TermSession::setCommand(const QStringList& command, const std::optional<QStringList>& environment, bool hold)
{
    m_command = command;
    // An environment goes only with a command: an empty command drops it even if the caller passed
    // one.
    m_commandEnvironment = command.isEmpty() ? std::nullopt : environment;
    m_holdCommand = hold;
    // Must come after m_command is assigned, because programName() reads it.
    m_ctx->setProgramName(programName());
}

QString TermSession::programName() const
{
    return TerminalPaneRules::programName(m_command, shellVariable());
}

std::optional<QString> TermSession::foregroundProgram() const
{
    if (!m_view)
        return std::nullopt;
    return ShellJobs::foregroundProgram(m_view->childPid(), m_view->foregroundGroup(), runsOwnCommand());
}

TermSession::~TermSession()
{
    // The bridge reads the session while it unhooks itself from the view.
    m_bridge.reset();
}

void TermSession::setBridge(std::unique_ptr<ShellBridge> bridge)
{
    m_bridge = std::move(bridge);
}

void TermSession::restartShell()
{
    if (!m_restart)
        return;
    // Replacing m_restart during the call would destroy the function being run, hence the copy.
    const auto action = m_restart; // the action may install its successor while it runs
    action();
}

int TermSession::backgroundJobs() const
{
    return ShellJobs::count(m_ctx->shellPID());
}

bool TermSession::confirmRestart(int jobs)
{
    QWidget* parent = m_view ? m_view->window() : nullptr;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Restart Shell?"),
                    QStringLiteral("Restart this shell for the new prompt?"), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("restartForPrompt"));
    // In the colours of the pane it is asked over.
    for (QWidget* w = m_view; w; w = w->parentWidget())
        if (const auto* pane = qobject_cast<const TerminalPane*>(w)) {
            ThemedPopup::style(&box, pane->theme());
            break;
        }
    box.setInformativeText(jobs == 1
                               ? QStringLiteral("It has a background job, which the restart would end.")
                               : QStringLiteral("It has %1 background jobs, which the restart would end.").arg(jobs));
    QPushButton* restart = box.addButton(QStringLiteral("Restart Shell"), QMessageBox::DestructiveRole);
    QPushButton* later = box.addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    // Enter and Escape both lead to Not Now, so the jobs end only if the user picks the other
    // button.
    box.setDefaultButton(later);
    box.setEscapeButton(later);
    box.exec();
    return box.clickedButton() == restart;
}

QString TermSession::automaticTitle() const
{
    // An empty directory is passed on as none. For a command such as "/usr/bin/top -d 1", the last
    // argument is "/usr/bin/top" alone, without its arguments.
    const QString cwd = m_ctx->cwd();
    return TabTitle::make(m_terminalTitle, cwd.isEmpty() ? std::nullopt : std::optional(cwd), QDir::homePath(),
                          m_command.isEmpty() ? TerminalPaneRules::shellPath(shellVariable()) : m_command.constFirst());
}

QString TermSession::displayTitle() const
{
    return TabName::display(m_customName, automaticTitle());
}
