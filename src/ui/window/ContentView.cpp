#include "ui/window/ContentView.h"

#include "core/drawer/DrawerModel.h"
#include "core/drawer/DrawerWindowState.h"
#include "core/drawer/ScreenLockState.h"
#include "core/shell/IdleZero.h"
#include "core/shell/PerformanceMods.h"
#include "core/shell/SessionContext.h"
#include "core/term/RenderSettings.h"
#include "core/term/ShellSetup.h"
#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeName.h"
#include "core/theme/ThemeStore.h"
#include "platform/Defaults.h"
#include "ui/chrome/ResizeEdges.h"
#include "ui/commands/SessionActions.h"
#include "ui/drawer/DrawerDivider.h"
#include "ui/drawer/PullTab.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/kit/ScreenFit.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalView.h"
#include "ui/theme/Scanlines.h"
#include "ui/widgetkit/WindowVisibility.h"
#include "ui/window/MainPane.h"
#include "ui/window/WindowParts.h"
#include "ui/window/WindowSnapshot.h"

#include <QBackingStore>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdint>
#include <sys/mman.h>

namespace {

// The window's pixels are written for the first time by its first paint, one page fault per page of a
// buffer of several MiB. Asked for all at once beforehand, the pages cost a fraction of that, and the
// first frame reaches the screen sooner. Where the buffer is not an image yet, or the system cannot, the
// paint takes its pages as before.
void prefaultBackingStore(QWidget& window)
{
#ifdef MADV_POPULATE_WRITE
    QBackingStore* store = window.backingStore();
    if (!store)
        return;
    store->resize(window.size());
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return;
    const auto* image = static_cast<const QImage*>(device);
    if (image->isNull())
        return;
    const auto page = std::uintptr_t(4096);
    const auto start = reinterpret_cast<std::uintptr_t>(image->constBits());
    const auto first = start & ~(page - 1);
    const auto end = start + std::uintptr_t(image->sizeInBytes());
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE); // a hint: failure changes nothing
#else
    Q_UNUSED(window);
#endif
}

} // namespace

ContentView::ContentView(const std::shared_ptr<TermSession>& session, const WindowContext& context,
                         WindowKeyboard& keyboard, QWidget* parent, DrawerWindowState* drawerState)
    : QWidget(parent), m_session(session), m_context(context), m_themes(context.themes), m_drawer(context.drawer),
      m_theme(context.themes.theme()), m_keyboard(&keyboard),
      m_drawerState(drawerState ? drawerState : new DrawerWindowState(context.drawer))
{
    m_keyboard->setParent(this);
    m_drawerState->setParent(this);
    m_keyboard->attach(
        *this,
        [weak = std::weak_ptr<TermSession>(session)]() -> QWidget* {
            const std::shared_ptr<TermSession> s = weak.lock();
            return s ? s->view() : nullptr;
        },
        &TerminalView::keepsForItself);
    ThemeStore& themes = m_themes;
    DrawerModel& drawer = m_drawer;
    WindowParts* parts = context.parts;
    // Only the height has a floor: the width is what the terminal and the bars need, and the open
    // drawer's fixed width on top, so a half-screen tile fits while the drawer is closed.
    fitScreen();
    setAutoFillBackground(true);
    m_idleZeroOn = PerformanceMods::isOn(PerformanceMods::idleZero(), context.defaults);
    m_locked = context.screenLock.locked();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (parts)
        if ((m_titleBar = parts->makeTitleBar(*this)))
            column->addWidget(m_titleBar);
    if (parts)
        if (QWidget* strip = parts->makeTabStrip(*this))
            column->addWidget(strip);

    auto* work = new QWidget(this);
    auto* row = new QHBoxLayout(work);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_mainArea = new QWidget(work);
    auto* mainLayout = new QVBoxLayout(m_mainArea);
    mainLayout->setContentsMargins(10, 10, 10, 10);
    m_mainPane = new MainPane(session, context.tabs, context.terminal, m_theme, themes.fontSize(), false, m_mainArea);
    mainLayout->addWidget(m_mainPane);
    row->addWidget(m_mainArea, 1);
    m_pullTab = new PullTab(m_theme, drawer.isOpen(), m_mainArea);
    connect(m_pullTab, &PullTab::clicked, &drawer, &DrawerModel::toggle);
    // Opening or closing the drawer shows or hides slots that may have had the keyboard.
    connect(&drawer, &DrawerModel::openChanged, m_keyboard, &WindowKeyboard::put);
    m_mainArea->installEventFilter(this);
    m_drawerHost = new QWidget(work);
    m_drawerHost->setObjectName(QStringLiteral("drawerHost"));
    auto* drawerLayout = new QVBoxLayout(m_drawerHost);
    drawerLayout->setContentsMargins(0, 0, 0, 0);
    // The drawer's panels come after the window's first frame (buildDrawer); its width is kept from the
    // start, so the terminal has its final size in that frame.
    row->addWidget(m_drawerHost);
    column->addWidget(work, 1);

    if (parts)
        if ((m_statusBar = parts->makeStatusBar(*this)))
            column->addWidget(m_statusBar);
    if (parts)
        if (QWidget* footer = parts->makeFooter(*this))
            column->addWidget(footer);

    if (parts)
        if ((m_overlays = parts->makeOverlays(*this)))
            m_overlays->setParent(this); // hidden until its maker shows it
    setFocusProxy(m_mainPane->terminalPane());
    m_scanlines = new Scanlines(0, this);
    m_scanlines->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(&themes, &ThemeStore::themeIDChanged, this, &ContentView::applyTheme);
    connect(&themes, &ThemeStore::fontSizeChanged, this, &ContentView::applyTheme);
    connect(&themes, &ThemeStore::revisionChanged, this, &ContentView::applyTheme);
    connect(&context.render, &RenderSettings::changed, this, &ContentView::applyTheme);
    if (TerminalView* view = m_mainPane->terminal())
        // A GPU surface that fails falls back by itself; the renderer step must hear of it.
        connect(view, &TerminalView::rendererChanged, this, &ContentView::applyTheme, Qt::QueuedConnection);

    connect(&drawer, &DrawerModel::openChanged, this, &ContentView::layoutDrawer);
    // The window the user looks at says why hack mode did not come on.
    connect(&drawer, &DrawerModel::panicFailed, this, [this](const QString& message) {
        if (showsPanicFailure())
            m_session->ctx().showToast(QStringLiteral("✗ ") + message, panicFailedToastSeconds);
    });
    connect(&m_session->ctx(), &SessionContext::quorControl, this, &ContentView::perform);

    connect(&context.defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key != PerformanceMods::idleZero().key)
            return;
        m_idleZeroOn = PerformanceMods::isOn(PerformanceMods::idleZero(), m_context.defaults);
        recompute();
    });
    connect(&context.screenLock, &ScreenLockState::lockedChanged, this, [this](bool locked) {
        m_locked = locked;
        recompute();
    });
    connect(&context.activeWindow, &ActiveWindow::changed, this, &ContentView::refreshWindowState);
    connect(&context.activeWindow, &ActiveWindow::applicationActiveChanged, this, [this] {
        if (m_firstShown)
            refreshWindowState();
    });

    applyTheme();
    layoutDrawer();
    recompute();
    adoptWindow();
}

void ContentView::adoptWindow()
{
    QWidget* host = window();
    if (host == this || host == m_adoptedWindow)
        return;
    m_adoptedWindow = host;
    // Our title bar stands in for the system's (a change of flags must come before the window shows);
    // the window keeps resize handles of its own.
    if (m_titleBar && !host->isVisible() && !(host->windowFlags() & Qt::FramelessWindowHint)) {
        host->setWindowFlag(Qt::FramelessWindowHint, true);
        ResizeEdges::attach(*host);
    }
    if (m_context.parts)
        m_context.parts->adoptWindow(*host, *this);
}

bool ContentView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        adoptWindow();
    return QWidget::event(event);
}

ContentView::~ContentView() = default;

bool ContentView::shellAlive() const
{
    return m_mainPane->alive();
}

bool ContentView::idle() const
{
    return m_idle;
}

bool ContentView::widgetsRun() const
{
    return m_widgetsRun;
}

bool ContentView::showsPanicFailure() const
{
    TabCenter& tabs = m_context.tabs;
    return tabs.currentID() == m_session->id() || tabs.all().size() == 1;
}

void ContentView::closeOverlays()
{
    // The layer hands the keyboard back to the place the panel was opened from.
    m_drawerState->closePanels();
}

// ---- drawer width ---------------------------------------------------------------------------------

double ContentView::drawerWidth() const
{
    std::optional<double> stored = m_dragWidth;
    if (!stored) {
        const QVariant value = m_context.defaults.object(DrawerWidth::key);
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (value.isValid() && ok)
            stored = number;
    }
    return DrawerWidth::restored(stored, width());
}

void ContentView::dividerDragged(double width)
{
    if (!m_frozenMainWidth) {
        // The terminal keeps its size for the whole drag and re-wraps once, at the end. The pane is held,
        // not the area around it: the area gives way to the drawer and clips the pane, so the window
        // keeps its width.
        m_frozenMainWidth = m_mainArea->width();
        m_mainPane->setFixedWidth(m_mainPane->width());
        QSizePolicy policy = m_mainArea->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        m_mainArea->setSizePolicy(policy);
    }
    m_dragWidth = width;
    layoutDrawer();
}

void ContentView::dividerReleased(const DrawerWidth::Drag& result)
{
    if (result.kind == DrawerWidth::Drag::Kind::collapse)
        m_drawer.toggle();
    else
        m_context.defaults.set(DrawerWidth::key, result.value);
    m_dragWidth.reset();
    m_frozenMainWidth.reset();
    m_mainPane->setMinimumWidth(0);
    m_mainPane->setMaximumWidth(QWIDGETSIZE_MAX);
    QSizePolicy policy = m_mainArea->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    m_mainArea->setSizePolicy(policy);
    layoutDrawer();
}

void ContentView::dividerDoubleClicked()
{
    m_drawer.toggle();
}

void ContentView::layoutDrawer()
{
    m_drawerHost->setVisible(m_drawer.isOpen());
    m_pullTab->setOpen(m_drawer.isOpen());
    if (m_drawer.isOpen()) {
        const double width = drawerWidth();
        // The divider stands left of the drawer and adds its own width.
        const bool divided = m_context.parts != nullptr;
        m_drawerHost->setFixedWidth(int(width) + (divided ? DrawerDivider::thickness : 0));
        if (width != m_shownDrawerWidth || this->width() != m_shownWindowWidth) {
            m_shownDrawerWidth = width;
            m_shownWindowWidth = this->width();
            emit drawerWidthChanged(width);
        }
    }
}

void ContentView::placePullTab()
{
    const QSize size = m_pullTab->sizeHint();
    m_pullTab->setGeometry(m_mainArea->width() - size.width(), (m_mainArea->height() - size.height()) / 2, size.width(),
                           size.height());
    m_pullTab->raise();
}

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_overlays) {
        m_overlays->setGeometry(rect());
        m_overlays->raise();
    }
    m_scanlines->setGeometry(rect());
    m_scanlines->raise();
    layoutDrawer();
}

// ---- theme and idle -------------------------------------------------------------------------------

void ContentView::applyTheme()
{
    m_theme = m_themes.theme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, m_theme.bgColor());
    // The ring of the control the keyboard is on, and a field's selection.
    palette.setColor(QPalette::Highlight, CyberTheme::color(m_theme.primary, 0.5));
    setPalette(palette);
    m_mainPane->apply(m_theme, m_themes.fontSize(), m_idle);
    m_pullTab->setTheme(m_theme);
    const double before = m_scanlines->opacity();
    m_scanlines->setOpacity(m_idle ? 0 : m_theme.scanlines);
    // A GPU surface draws the lines itself: no widget is drawn over it.
    if (m_scanlines->opacity() != before)
        for (TerminalView* view : findChildren<TerminalView*>())
            view->requestRedraw();
}

void ContentView::recompute()
{
    const bool idle = IdleZero::isIdle(m_idleZeroOn, m_windowKey, m_appActive, m_windowVisible, m_locked);
    const bool run = IdleZero::widgetsActive(m_idleZeroOn, m_windowKey, m_appActive, m_windowVisible, m_locked);
    const bool idleChanged = idle != m_idle;
    const bool runChanged = run != m_widgetsRun;
    m_idle = idle;
    m_widgetsRun = run;
    if (idleChanged) {
        applyTheme();
        emit this->idleChanged(idle);
    }
    if (runChanged)
        emit widgetsRunChanged(run);
}

QWidget* ContentView::hostWindow() const
{
    const TerminalView* view = m_session->view();
    return view ? view->window() : nullptr;
}

void ContentView::refreshWindowState()
{
    QWidget* top = hostWindow();
    if (!top || !top->isWindow())
        return;
    m_windowVisible = quorVisible(top);
    m_windowKey = m_context.activeWindow.isKey(top);
    m_appActive = m_context.activeWindow.applicationActive();
    recompute();
}

void ContentView::watchWindow()
{
    QWidget* top = window();
    if (top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    QWindow* handle = top->windowHandle();
    if (handle && handle != m_watchedHandle) {
        if (m_watchedHandle) {
            m_watchedHandle->removeEventFilter(this);
            if (auto* old = qobject_cast<QWindow*>(m_watchedHandle.data()))
                disconnect(old, &QWindow::screenChanged, this, nullptr);
        }
        m_watchedHandle = handle;
        handle->installEventFilter(this);
        connect(handle, &QWindow::screenChanged, this, [this] { fitScreen(); });
    }
    fitScreen();
}

void ContentView::fitScreen()
{
    setMinimumHeight(ScreenFit::bounded(QSize(0, int(minHeight)), *this).height());
    updateGeometry();
}

QSize ContentView::minimumSizeHint() const
{
    return ScreenFit::bounded(QWidget::minimumSizeHint(), *this);
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchWindow();
    if (m_firstShown)
        return;
    m_firstShown = true;
    // Starts as attended (scanlines and widgets at once) and corrects itself once the window settled.
    QTimer::singleShot(firstLookMs, this, [this] { refreshWindowState(); });
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mainArea && event->type() == QEvent::Resize)
        placePullTab();
    if (watched == m_watchedHandle && event->type() == QEvent::Expose && !m_drawerQueued && m_context.parts) {
        m_drawerQueued = true;
        prefaultBackingStore(*window());
        queueDrawer();
    }
    if (m_firstShown && (watched == m_watchedWindow || watched == m_watchedHandle)) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::Expose:
        case QEvent::DynamicPropertyChange: // covered or uncovered
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            QTimer::singleShot(0, this, [this] { refreshWindowState(); });
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::queueDrawer()
{
    // The window paints in this expose; the drawer's panels wait for the next turn and, while the shell
    // is starting, for the frame that shows its first output, so that this frame does not wait for them.
    TerminalView* view = m_mainPane->terminal();
    if (view && !view->outputDrawn()) {
        m_drawerWait = connect(view, &TerminalView::frameRendered, this, [this, view] {
            if (view->outputDrawn())
                QTimer::singleShot(0, this, &ContentView::buildDrawer);
        });
        QTimer::singleShot(drawerWaitMs, this, &ContentView::buildDrawer); // a shell that prints nothing
        return;
    }
    QTimer::singleShot(0, this, &ContentView::buildDrawer);
}

void ContentView::buildDrawer()
{
    disconnect(m_drawerWait);
    if (m_drawerBuilt || !m_context.parts)
        return;
    m_drawerBuilt = true;
    if (QWidget* widget = m_context.parts->makeDrawer(*this))
        m_drawerHost->layout()->addWidget(widget);
    emit firstFrameShown();
}

// ---- control verbs --------------------------------------------------------------------------------

void ContentView::perform(const QuorCommand& command)
{
    SessionContext& ctx = m_session->ctx();
    using Kind = QuorCommand::Kind;
    switch (command.kind) {
    case Kind::theme: {
        const std::optional<CyberTheme> theme = m_themes.catalog().find(command.text);
        if (!theme) {
            ctx.showToast(QStringLiteral("✗ Unknown theme ") + command.text, 3);
            return;
        }
        m_themes.setThemeID(theme->id);
        ctx.showToast(QStringLiteral("Theme: ") + ThemeName::shown(*theme), 2);
        return;
    }
    case Kind::prompt:
        m_context.tabs.shellSetup().setPromptStyle(m_themes.catalog(), command.text);
        return;
    case Kind::widget: {
        const int slot = int(command.slot);
        while (!m_drawer.contains(slot) && m_drawer.slotCount() < DrawerModel::maxSlots) {
            const int before = m_drawer.slotCount();
            m_drawer.addSlot();
            if (m_drawer.slotCount() == before)
                break; // the model refused; never spin
        }
        m_drawerState->set(slot, WidgetKind(command.widgetKind));
        if (!m_drawer.isOpen())
            m_drawer.toggle();
        return;
    }
    case Kind::snap: {
        const QString path = command.path;
        QTimer::singleShot(snapDelayMs, this, [this, path] { snap(path); });
        return;
    }
    case Kind::tabName:
        m_context.tabs.rename(m_session->id(), command.name);
        return;
    case Kind::hack:
        m_drawer.togglePanic();
        return;
    case Kind::drawer:
        m_drawer.toggle();
        return;
    case Kind::clear:
        SessionActions::clearTerminal(*m_session);
        return;
    }
}

void ContentView::snap(const QString& path)
{
    // The window of the session that asked, whichever other windows are open.
    if (WindowSnapshot::save(window(), path))
        m_session->ctx().showToast(QStringLiteral("Snapshot saved: ") + SessionContext::abbreviateHome(path), 4);
    else
        m_session->ctx().showToast(QStringLiteral("Snapshot failed: ") + path, 4);
}
