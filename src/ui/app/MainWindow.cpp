/*
 * Builds the main window around the session from TermSession::main() and registers it with the
 * shared TabCenter. The constructor fills the terminal hooks before it creates the content, then
 * sizes the window and hands it to the tab centre. After that showMain() and closeEvent() work as
 * a pair: each changes the visibility and tells the tab centre, so the same window can be closed
 * and brought back repeatedly.
 */
#include "ui/app/MainWindow.h"

#include "core/term/RenderSettings.h"
#include "ui/app/ContentView.h"
#include "ui/app/MainPane.h"
#include "ui/term/JackInController.h"
#include "ui/term/LoggingTerminalView.h"
#include "ui/term/RendererStep.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TabShortcuts.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"

#include <QCloseEvent>
#include <QScreen>

void MainWindow::installTerminalHooks()
{
    TerminalPane::Hooks& hooks = TerminalPane::hooks();
    // A hook that is already set is kept, so one installed before the first window wins and later
    // calls change nothing.
    if (!hooks.applyRenderer)
        hooks.applyRenderer = [](TerminalView& view, const CyberTheme& theme, bool idle) {
            RendererStep::applyRenderer(view, theme, idle, RenderSettings::shared());
        };
    // Sessions get the logging view, and the first shell of the run plays the intro.
    if (!hooks.makeView)
        hooks.makeView = &LoggingTerminalView::make;
    if (!hooks.beginIntroIfFirstShell)
        hooks.beginIntroIfFirstShell = [](TerminalView& view) { JackInController::shared().beginIfFirstShell(view); };
    if (!hooks.endIntro)
        hooks.endIntro = [] { JackInController::shared().skip(); };
}

MainWindow::MainWindow(ThemeStore& themes, DrawerModel& drawer, QWidget* parent) : QMainWindow(parent)
{
    installTerminalHooks();
    setWindowTitle(QStringLiteral("QuorTerm"));
    setObjectName(identifier);
    setAttribute(Qt::WA_DeleteOnClose, false); // a close never destroys the window

    m_content = new ContentView(TermSession::main(), themes, drawer, this);
    setCentralWidget(m_content);
    // A smaller screen gets a window that fits on it.
    QSize size(defaultWidth, defaultHeight);
    // Each dimension is capped on its own: with 1280 by 1000 available, 1320 by 820 becomes 1280
    // by 820.
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);

    TabCenter& tabs = TabCenter::shared();
    TabShortcuts::install(*this, tabs);
    tabs.setMainWindow(this);
    tabs.adopt(this, TermSession::main());
}

MainWindow::~MainWindow() = default;

MainPane* MainWindow::mainPane() const
{
    return m_content->mainPane();
}

TerminalPane* MainWindow::pane() const
{
    return mainPane()->terminalPane();
}

TerminalView* MainWindow::terminal() const
{
    return mainPane()->terminal();
}

void MainWindow::showMain()
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    TabCenter::shared().mainShown();
    TerminalFocus::refocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Hidden, never closed: the main session and its shell keep running.
    event->ignore();
    // The tab centre is told before hide(), while hiddenByClose is emitted after it, when the
    // window is already out of sight.
    TabCenter::shared().mainWillHide();
    hide();
    emit hiddenByClose();
}
