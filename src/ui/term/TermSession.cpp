#include "ui/term/TermSession.h"

#include "core/shell/SessionContext.h"
#include "core/term/TerminalPaneRules.h"
#include "ui/term/ShellBridge.h"

#include <QDir>
#include <QFileInfo>

TermSession::TermSession(bool main)
    : m_id(QUuid::createUuid()), m_isMain(main), m_ownCtx(main ? nullptr : std::make_unique<SessionContext>()),
      m_ctx(main ? &SessionContext::shared() : m_ownCtx.get())
{
}

TermSession::~TermSession()
{
    // The bridge reads the session while it unhooks itself from the view.
    m_bridge.reset();
}

const std::shared_ptr<TermSession>& TermSession::main()
{
    // Never destroyed: the main window's session outlives every window, and the process ends with it.
    static const auto* const instance = new std::shared_ptr<TermSession>(std::make_shared<TermSession>(true));
    return *instance;
}

void TermSession::setBridge(std::unique_ptr<ShellBridge> bridge)
{
    m_bridge = std::move(bridge);
}

void TermSession::restartShell()
{
    if (!m_restart)
        return;
    const auto action = m_restart; // the action may install its successor while it runs
    action();
}

QString TermSession::automaticTitle() const
{
    // A plain stand-in until the tab strip's title rule takes over: the shell's own title, else the
    // folder, else the shell's name.
    if (!m_terminalTitle.isEmpty())
        return m_terminalTitle;
    const QString cwd = m_ctx->cwd();
    if (!cwd.isEmpty()) {
        if (QDir::cleanPath(cwd) == QDir::cleanPath(QDir::homePath()))
            return QStringLiteral("~");
        const QString name = QFileInfo(QDir::cleanPath(cwd)).fileName();
        return name.isEmpty() ? QStringLiteral("/") : name;
    }
    const QString shell = qEnvironmentVariable("SHELL");
    return QFileInfo(TerminalPaneRules::shellPath(shell.isEmpty() ? std::nullopt : std::optional(shell))).fileName();
}
