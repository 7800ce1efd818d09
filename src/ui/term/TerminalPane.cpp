#include "ui/term/TerminalPane.h"

#include "core/shell/SessionContext.h"
#include "core/shell/TitlePolicy.h"
#include "core/term/ShellPath.h"
#include "core/term/ShellSetup.h"
#include "core/term/TerminalPaneRules.h"
#include "core/theme/ThemeStore.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/FixedPitchFont.h"
#include "ui/render/NeonGlowProcessor.h"
#include "ui/term/ShellBridge.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalParts.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <csignal>

namespace Rules = TerminalPaneRules;

TerminalPane::TerminalPane(const std::shared_ptr<TermSession>& session, TabCenter& tabs, TerminalParts& parts,
                           const CyberTheme& theme, double fontSize, bool idle, QWidget* parent)
    : QWidget(parent), m_session(session ? session : tabs.mainSession()), m_tabs(tabs), m_parts(parts)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TerminalView* view = parts.makeView(*m_session, this);
    if (!view)
        view = new TerminalView(this, nullptr, parts.clipboard());
    layout->addWidget(view);
    setFocusProxy(view);
    m_view = view;

    // The process delegate: the view delivers these on the GUI thread, in the order the child caused them.
    connect(view, &TerminalView::titleChanged, this, &TerminalPane::onTitle);
    connect(view, &TerminalView::childExited, this, &TerminalPane::onChildExited);
    connect(view, &TerminalView::pasteMissed, this, [this](Rules::PasteMiss why) {
        const QString said = Rules::pasteMissToast(why);
        // Also in the log: the status line's word is gone in seconds, a paste that made nothing is not.
        qInfo("QuorTerm status: %s", qUtf8Printable(said));
        m_session->ctx().showToast(said, Rules::pasteUnansweredToastSeconds);
    });

    m_session->setView(view);
    // A new view has no shell yet; an id left from an earlier pane of the session names none of its own.
    m_session->ctx().setShellPID(0);
    m_tabs.registerSession(m_session);

    m_session->ctx().setTerminalContext([weak = QPointer<TerminalView>(view)]() -> std::optional<QString> {
        if (!weak)
            return std::nullopt;
        const std::optional<QString> selection = weak->hasSelection() ? weak->selectedText() : std::nullopt;
        return Rules::textContext(selection, weak->bufferText());
    });

    m_session->setBridge(
        std::make_unique<ShellBridge>(view, m_session, tabs.shellSetup(), parts.catalog(), tabs.activeWindow(), &tabs));
    apply(theme, fontSize, idle);
    startWhenSized(view, m_session, 0, theme.id, parts, tabs.shellSetup());
}

TerminalPane::~TerminalPane()
{
    // The shell goes with the view: nothing may take its prompt handler or its process id for a live one.
    // The main session outlives its panes, and a newer pane may already have started a shell of its own.
    m_session->setPromptHandlerReady(false);
    if (m_view && m_view->childPid() > 0 && m_session->ctx().shellPID() == m_view->childPid())
        m_session->ctx().setShellPID(0);
    if (!m_session->isMain())
        m_tabs.close(*m_session);
}

void TerminalPane::setAlive(bool alive)
{
    if (m_alive == alive)
        return;
    m_alive = alive;
    emit aliveChanged(alive);
}

QFont TerminalPane::terminalFont(const std::optional<QString>& family, double points)
{
    if (!std::isfinite(points) || points <= 0)
        points = ThemeStore::defaultFontSize;
    const QStringList families = QFontDatabase::families();
    QFont font;
    if (family && !family->isEmpty() && families.contains(*family))
        font = QFont(*family);
    else if (families.contains(ShellSetup::nerdFontFamily))
        font = QFont(ShellSetup::nerdFontFamily);
    else
        font = FixedPitchFont::system();
    font.setWeight(QFont::Normal);
    font.setPointSizeF(points);
    return font;
}

void TerminalPane::apply(const CyberTheme& theme, double fontSize, bool idle)
{
    m_theme = theme;
    m_idle = idle;
    if (!m_view)
        return;
    m_parts.applyRenderer(*m_view, theme, idle);

    // The host calls this on every redraw: colours and fonts are only touched when they changed.
    const size_t hash = qHash(theme);
    if (hash != m_themeHash) {
        m_themeHash = hash;
        QList<QColor> palette;
        for (const std::uint32_t hex : theme.ansi())
            palette << CyberTheme::color(hex);
        m_view->setAnsiColors(palette);
        m_view->setForegroundColor(CyberTheme::color(theme.fg));
        m_view->setBackgroundColor(CyberTheme::color(theme.bg));
        m_view->setCaretColor(CyberTheme::color(theme.cursor));
        m_view->setSelectionBackground(CyberTheme::color(theme.selection, 0.4));
        ChromeStyle::styleScrollBar(m_view->scrollBar(), CyberTheme::color(theme.primary, 0.3));
        // The glow pass reads its page colour at each frame.
        if (auto* glow = dynamic_cast<NeonGlowProcessor*>(m_view->postProcessor()))
            glow->setBackground(theme.bg);
        m_view->requestRedraw();
        m_view->update();
    }

    if (m_fontSize == fontSize && m_fontFamily == theme.fontFamily)
        return;
    m_fontSize = fontSize;
    m_fontFamily = theme.fontFamily;
    m_view->setFont(terminalFont(theme.fontFamily, fontSize));
}

void TerminalPane::startWhenSized(TerminalView* view, const std::weak_ptr<TermSession>& session, int tries,
                                  const QString& themeID, TerminalParts& parts, ShellSetup& setup)
{
    if (!view)
        return;
    // The view is the timer's context: once it is gone the check never runs and no shell starts. The
    // first check is on the next turn: the window that made the pane has usually shown it by then.
    QTimer::singleShot(tries == 0 ? 0 : Rules::retryMs, view, [view, session, tries, themeID, &parts, &setup] {
        const bool inWindow = view->isVisible();
        const double width = view->width();
        if (const std::optional<QString> line = Rules::waitLogLine(tries, inWindow, width))
            qInfo("%s", qUtf8Printable(*line));
        if (!Rules::shouldLaunch(inWindow, width, tries)) {
            startWhenSized(view, session, tries + 1, themeID, parts, setup);
            return;
        }
        if (const std::shared_ptr<TermSession> s = session.lock())
            launchShell(*view, *s, themeID, parts, setup);
    });
}

void TerminalPane::launchShell(TerminalView& view, TermSession& session, const QString& themeID, TerminalParts& parts,
                               ShellSetup& setup)
{
    qInfo("%s", qUtf8Printable(Rules::startLogLine(view.width())));
    SessionContext& ctx = session.ctx();
    session.setPromptHandlerReady(false);
    ctx.setShellPID(0);
    ctx.setShellExitCode(std::nullopt);

    // The directory is the child's only: the program's own working directory stays where it was.
    const QString cwd = Rules::workingDirectory(ctx.cwd(), QDir::homePath());
    const QString shellVariable = qEnvironmentVariable("SHELL");
    const QString shell =
        Rules::shellPath(qEnvironmentVariableIsSet("SHELL") ? std::optional(shellVariable) : std::nullopt);
    const QStringList& command = session.command();
    ctx.setProgramName(session.programName());
    // A command runs with its caller's environment, as x-terminal-emulator callers expect; only the
    // terminal's own entries and the integration's are ours.
    const std::optional<QStringList>& caller = command.isEmpty() ? std::nullopt : session.commandEnvironment();
    const QStringList base = TerminalView::defaultEnvironment(Rules::termName, true);
    QStringList env =
        setup.launchEnvironment(parts.catalog(), caller ? Rules::callerEnvironment(base, *caller) : base, themeID);
    // zsh builds no PATH of its own worth having: the session's, or the system's default.
    if (env.filter(QRegularExpression(QStringLiteral("^PATH="))).isEmpty())
        env << ShellPath::entry(caller ? std::nullopt : ShellPath::programPath());
    // Programs that start a shell of their own (vim's :!, tmux) take SHELL, as under xterm and login.
    if (env.filter(QRegularExpression(QStringLiteral("^SHELL="))).isEmpty())
        env << QStringLiteral("SHELL=") + shell;

    parts.beginIntroIfFirstShell(view);
    // A window started with a command runs it in place of the login shell, with the same environment, so
    // a zsh started that way still gets the integration.
    const bool started = command.isEmpty()
                             ? view.startChild(shell, {QStringLiteral("-l")}, env, Rules::loginArgv0(shell), cwd)
                             : view.startChild(command.constFirst(), command.mid(1), env, command.constFirst(), cwd);
    ctx.setShellPID(qint32(view.childPid()));
    ctx.setShellExitCode(std::nullopt);
    if (started && view.isVisible()) {
        // The window's keeper puts the keyboard back where its user left it: the new shell's view when
        // that was the terminal.
        const auto* pane = qobject_cast<const TerminalPane*>(view.parentWidget());
        if (WindowKeyboard* keeper = pane ? pane->m_tabs.keyboard(session) : nullptr)
            keeper->put();
        else
            view.setFocus(Qt::OtherFocusReason); // a view shown without a window of the program's
    }
    session.setThemeID(themeID);

    session.setRestartAction(
        [weakView = QPointer<TerminalView>(&view), weakSession = session.weak_from_this(), themeID, &parts, &setup] {
            TerminalView* v = weakView.data();
            const std::shared_ptr<TermSession> s = weakSession.lock();
            if (!v || !s)
                return;
            const qint64 pid = v->childPid();
            if (pid <= 0) {
                s->setPendingRestart(false);
                // The theme shown now, not the one of the last launch: the new shell rewrites the prompt
                // theme file every shell reads.
                const auto* pane = qobject_cast<const TerminalPane*>(v->parentWidget());
                launchShell(*v, *s, pane ? pane->theme().id : s->themeID().value_or(themeID), parts, setup);
                return;
            }
            // The new shell starts from the exit handling, once the old one has gone.
            s->setPendingRestart(true);
            qInfo("QuorTerm: restart — SIGHUP old shell pid=%d", int(pid));
            ::kill(pid_t(pid), SIGHUP);
            QTimer::singleShot(Rules::killGraceMs, v, [v, pid] {
                if (v->childPid() == pid && ::kill(pid_t(pid), 0) == 0) {
                    qInfo("QuorTerm: restart — old shell %d still alive, SIGKILL", int(pid));
                    ::kill(pid_t(pid), SIGKILL);
                }
            });
        });

    if (started) {
        emit session.ctx().quorShellStarted();
        return;
    }
    // A shell that never ran must not leave the session looking alive: it ends like one that exited at
    // once, through the same path, so every listener sees the exit.
    qWarning("QuorTerm: shell %s did not start — %s", qUtf8Printable(command.isEmpty() ? shell : command.constFirst()),
             qUtf8Printable(view.lastStartError()));
    QPointer<TerminalView> weak(&view);
    QMetaObject::invokeMethod(
        &view,
        [weak] {
            if (weak)
                emit weak->childExited(std::nullopt);
        },
        Qt::QueuedConnection);
}

void TerminalPane::onChildExited(std::optional<int> code)
{
    m_parts.endIntro();
    m_session->setPromptHandlerReady(false);
    SessionContext& ctx = m_session->ctx();
    ctx.setShellPID(0);
    // Whatever the shell was running ended with it; nothing may go on counting.
    ctx.tracker().shellEnded(code ? std::optional<qint64>(*code) : std::nullopt, QDateTime::currentDateTime());

    if (m_session->pendingRestart()) {
        m_session->setPendingRestart(false);
        if (m_view)
            m_view->feed("\r\n");
        QTimer::singleShot(Rules::relaunchMs, this, [weak = std::weak_ptr<TermSession>(m_session)] {
            if (const std::shared_ptr<TermSession> s = weak.lock())
                s->restartShell();
        });
        return;
    }
    ctx.setShellExitCode(code);
    setAlive(false);
    if (m_view)
        m_view->feed(m_exitShownByHost ? QByteArray("\r\n") : Rules::exitBanner(code));
    // A command's window ends with it, as x-terminal-emulator callers expect, unless it was asked to hold.
    if (!m_session->command().isEmpty() && !m_session->holdsCommand())
        QTimer::singleShot(0, &m_tabs, [&tabs = m_tabs, id = m_session->id()] { tabs.commandEnded(id); });
}

void TerminalPane::onTitle(const QString& title)
{
    m_session->setTerminalTitle(TitlePolicy::sanitize(title));
    if (m_view && m_view->isVisible())
        m_tabs.styleTab(m_view->window(), *m_session);
}

namespace TerminalFocus {

void refocus(TabCenter& tabs)
{
    QTimer::singleShot(0, &tabs, [&tabs] {
        const std::shared_ptr<TermSession> session = tabs.current();
        TerminalView* view = session ? session->view() : nullptr;
        if (!view)
            return;
        if (WindowKeyboard* keyboard = tabs.keyboard(*session))
            keyboard->toTerminal();
        else
            view->setFocus(Qt::OtherFocusReason); // a pane shown without a root view
    });
}

} // namespace TerminalFocus
