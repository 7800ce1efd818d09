#include "ui/app/MainWindow.h"

#include "core/shell/Notifications.h"
#include "core/term/RenderSettings.h"
#include "core/theme/ThemeStore.h"
#include "ui/term/CommandGutter.h"
#include "ui/term/JackInController.h"
#include "ui/term/LoggingTerminalView.h"
#include "ui/term/RendererStep.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"

#include <QHBoxLayout>
#include <QKeyEvent>

MainWindow::MainWindow(ThemeStore* themes, QWidget* parent)
    : QMainWindow(parent), m_themes(themes ? themes : new ThemeStore(this))
{
    setWindowTitle(QStringLiteral("QuorTerm"));

    // The renderer choices reach every pane's view at each apply.
    if (!TerminalPane::hooks().applyRenderer)
        TerminalPane::hooks().applyRenderer = [](TerminalView& view, const CyberTheme& theme, bool idle) {
            RendererStep::applyRenderer(view, theme, idle, RenderSettings::shared());
        };

    // Sessions get the logging view, and the first shell of the run plays the intro.
    if (!TerminalPane::hooks().makeView)
        TerminalPane::hooks().makeView = &LoggingTerminalView::make;
    if (!TerminalPane::hooks().beginIntroIfFirstShell)
        TerminalPane::hooks().beginIntroIfFirstShell = [](TerminalView& view) {
            JackInController::shared().beginIfFirstShell(view);
        };
    if (!TerminalPane::hooks().endIntro)
        TerminalPane::hooks().endIntro = [] { JackInController::shared().skip(); };

    const CyberTheme theme = m_themes->theme();
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_gutter = new CommandGutter(theme, TermSession::main(), central);
    m_pane = new TerminalPane(TermSession::main(), theme, m_themes->fontSize(), false, central);
    row->addWidget(m_gutter);
    row->addWidget(m_pane, 1);
    setCentralWidget(central);
    resize(terminal()->sizeForCells(100, 30) + QSize(CommandGutter::gutterWidth, 0));

    connect(m_themes, &ThemeStore::themeIDChanged, this, &MainWindow::applyTheme);
    connect(m_themes, &ThemeStore::fontSizeChanged, this, &MainWindow::applyTheme);
    connect(m_themes, &ThemeStore::revisionChanged, this, &MainWindow::applyTheme);
    connect(&RenderSettings::shared(), &RenderSettings::changed, this, &MainWindow::applyTheme);
    // A GPU surface that fails falls back by itself; the renderer step must hear of it.
    connect(terminal(), &TerminalView::rendererChanged, this, &MainWindow::applyTheme, Qt::QueuedConnection);

    // Until the exited banner lands: Return on a dead terminal restarts its shell.
    terminal()->installEventFilter(this);
    connect(&Notifications::shared(), &Notifications::quorShellStarted, this, [this](const QUuid& id) {
        if (id == m_pane->session()->id())
            m_pane->setAlive(true);
    });

    TabCenter& tabs = TabCenter::shared();
    tabs.setMainWindow(this);
    tabs.adopt(this, TermSession::main());
}

MainWindow::~MainWindow() = default;

TerminalView* MainWindow::terminal() const
{
    return m_pane->view();
}

void MainWindow::applyTheme()
{
    const CyberTheme theme = m_themes->theme();
    m_pane->apply(theme, m_themes->fontSize(), false);
    m_gutter->setTheme(theme);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == terminal() && event->type() == QEvent::KeyPress && !m_pane->alive()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_pane->setAlive(true);
            m_pane->session()->restartShell();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
