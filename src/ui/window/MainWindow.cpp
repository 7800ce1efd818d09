#include "ui/window/MainWindow.h"

#include "core/drawer/DrawerWindowState.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/HiddenWindowStore.h"
#include "ui/tabs/TabShortcuts.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainPane.h"
#include "ui/window/WindowContext.h"

#include <QCloseEvent>
#include <QScreen>
#include <QWindow>

MainWindow::MainWindow(const WindowContext& context, WindowKeyboard& keyboard, DrawerWindowState* drawerState,
                       QWidget* parent)
    : QMainWindow(parent), m_tabs(context.tabs)
{
    setWindowTitle(QStringLiteral("QuorTerm"));
    setObjectName(identifier);
    setAttribute(Qt::WA_DeleteOnClose, false); // a close never destroys the window

    m_content = new ContentView(m_tabs.mainSession(), context, keyboard, this, drawerState);
    setCentralWidget(m_content);
    // A smaller screen gets a window that fits on it.
    QSize size(defaultWidth, defaultHeight);
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);

    TabShortcuts::install(*this, m_tabs);
    HiddenWindowStore::install(this);
    m_tabs.setMainWindow(this);
    m_tabs.adopt(this, m_tabs.mainSession(), &m_content->keyboard());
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
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (m_closedAt && !isVisible()) {
        // Back where it was: a window the manager placed has no position of the program's own, and would
        // be placed anew (beside the windows left open) when mapped again.
        setAttribute(Qt::WA_Moved);
        setGeometry(*m_closedAt);
        if (QWindow* handle = windowHandle())
            handle->setGeometry(*m_closedAt);
    }
    m_closedAt.reset();
    show();
    raise();
    activateWindow();
    m_tabs.mainShown();
    m_content->drawerState().focusTerminal();
    m_content->keyboard().toTerminal();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Hidden, never closed: the main session and its shell keep running.
    event->ignore();
    m_closedAt = geometry();
    m_tabs.mainWillHide();
    hide();
    emit hiddenByClose();
}
