#include "ui/app/QuorTermApp.h"

#include "core/app/HelpNav.h"
#include "core/app/SingleInstance.h"
#include "core/app/UpdaterCenter.h"
#include "core/base/AppIdentity.h"
#include "core/base/Keychain.h"
#include "core/chat/IrcHub.h"
#include "core/drawer/DrawerModel.h"
#include "core/media/NowPlaying.h"
#include "core/network/NetModel.h"
#include "core/shell/DesktopLinkOpener.h"
#include "core/shell/NetLinks.h"
#include "core/shell/SessionContext.h"
#include "core/system/IfStats.h"
#include "core/term/RenderSettings.h"
#include "core/term/SessionLog.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeLibrary.h"
#include "core/theme/ThemeStore.h"
#include "core/widgetkit/WidgetServices.h"
#include "platform/Defaults.h"
#include "platform/MprisPlayerBus.h"
#include "platform/NetworkManagerRadio.h"
#include "platform/X11VisibilityWatch.h"
#include "ui/app/AppComposition.h"
#include "ui/app/ThemeFollower.h"
#include "ui/commands/QuitShortcut.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/help/HelpWindow.h"
#include "ui/kit/ThemedPopup.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/tabs/TabStrip.h"
#include "ui/tabs/TabWindow.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"
#include "ui/theme/ThemeEditorWindow.h"
#include "ui/widgetkit/WindowVisibility.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WindowParts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

namespace {

// The tray's picture: a prompt on a dark tile, drawn so that no image file has to ship.
QIcon trayPicture()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x0B, 0x0F, 0x1A));
    p.setPen(QPen(QColor(0x00, 0xF0, 0xFF), 4));
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    QFont font(QStringLiteral("monospace"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(4, 4, 56, 56), Qt::AlignCenter, QStringLiteral(">_"));
    return QIcon(pixmap);
}

} // namespace

QuorTermApp::QuorTermApp(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_defaults(*m_options.defaults),
      m_activeWindow(std::make_unique<ActiveWindow>()), m_tabs(std::make_unique<TabCenter>(m_defaults, *m_activeWindow))
{
    Q_ASSERT_X(m_options.defaults, "QuorTermApp", "the program's settings must be given");
    m_helpNav = std::make_unique<HelpNav>();
    // Before anything resolves a folder or the keyring service: a development copy keeps its own.
    AppIdentity::configure(m_options.applicationID);
    m_steps << QStringLiteral("identity");

    if (m_options.singleInstance) {
        m_single = new SingleInstance(
            m_options.instanceName.isEmpty() ? SingleInstance::defaultName() : m_options.instanceName, this);
        m_steps << QStringLiteral("single instance");
        const CommandLine::Launch& launch = m_options.launch;
        if (!m_single->claim(launch.asksForWindow() ? CommandLine::encodeRequest(launch)
                                                    : SingleInstance::showRequest)) {
            m_alreadyRunning = true;
            return;
        }
        connect(m_single, &SingleInstance::showRequested, this, &QuorTermApp::reopen);
        connect(m_single, &SingleInstance::openRequested, this, &QuorTermApp::openWindow);
    }

    m_visibilityWatch = std::make_unique<X11VisibilityWatch>(
        [](QWindow* window, bool obscured) { setWindowObscured(window, obscured); });

    // The keyring the sweep and every password use.
    m_keychain = std::make_shared<Keychain>(m_options.platform.secretStore
                                                ? Keychain::StoreFactory{.legacy = m_options.platform.secretStore}
                                                : Keychain::platformStores(),
                                            AppIdentity::keychainService());
    connect(&m_defaults, &Defaults::syncFailed, this, [this](const QString& file) {
        m_tabs->current()->ctx().showToast(
            QStringLiteral("✗ Settings not saved: cannot write ") + SessionContext::abbreviateHome(file), 6);
    });
    AppDefaults100::Sweep sweep = m_options.keychainSweep;
    if (!sweep && m_keychain->offersDataProtection())
        sweep = [keychain = m_keychain] { return keychain->migrateLegacyItems(); };
    AppDefaults100::apply(m_defaults, std::move(sweep));
    m_render = std::make_unique<RenderSettings>(m_defaults);
    m_opener = std::make_unique<DesktopLinkOpener>();
    m_log = std::make_unique<SessionLog>(m_defaults, *m_opener, [tabs = m_tabs.get()] {
        const std::shared_ptr<TermSession> current = tabs->current();
        return SessionLog::Source{current->id(), &current->ctx()};
    });
    m_steps << QStringLiteral("defaults");
    library().start();
    m_steps << QStringLiteral("theme library");
    installNetworkSection();
    m_steps << QStringLiteral("network section");
    // With automatic checks on, a valid feed schedules the first check.
    m_updater = std::make_unique<UpdaterCenter>(m_options.updateFeed ? m_options.updateFeed() : UpdateFeed::Config{},
                                                m_defaults);
    m_steps << QStringLiteral("updater");
}

QuorTermApp::~QuorTermApp()
{
    // The windows read the models; they go first. Deleting one also deletes its menus, which are
    // top-level widgets of their own, so every pointer is guarded before the first delete.
    QList<QPointer<TabWindow>> tabWindows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* tab = qobject_cast<TabWindow*>(window))
            tabWindows << tab;
    for (const QPointer<TabWindow>& window : tabWindows)
        delete window.data();
    delete m_themeEditor.data();
    delete m_settingsWindow.data();
    delete m_helpWindow.data();
    delete m_mainWindow.data();
    // Nothing may reach this object or its models once it is gone: the registry's requests go with it.
    m_composition.reset();
    if (m_netThread) {
        m_netThread->quit();
        m_netThread->wait();
    }
    if (m_tray)
        m_tray->hide();
}

ThemeStore& QuorTermApp::themes()
{
    if (!m_themes) {
        m_themes = std::make_unique<ThemeStore>(m_defaults, library().catalog());
        m_follower = new ThemeFollower(*m_themes, library(), *m_tabs, this);
        m_steps << QStringLiteral("theme store");
    }
    return *m_themes;
}

ThemeLibrary& QuorTermApp::library()
{
    if (!m_library)
        m_library = std::make_unique<ThemeLibrary>();
    return *m_library;
}

Favorites& QuorTermApp::favorites()
{
    if (!m_favorites)
        m_favorites = std::make_unique<Favorites>(m_defaults);
    return *m_favorites;
}

NowPlaying& QuorTermApp::nowPlaying()
{
    if (!m_nowPlaying) {
        m_playerBus = std::make_unique<MprisPlayerBus>(QDBusConnection::sessionBus());
        m_nowPlaying = std::make_unique<NowPlaying>(*m_playerBus, NowPlaying::Config{});
    }
    return *m_nowPlaying;
}

DrawerModel& QuorTermApp::drawer()
{
    if (!m_drawer) {
        m_drawer = std::make_unique<DrawerModel>(m_defaults, widgetRules(m_kinds));
        m_steps << QStringLiteral("drawer model");
    }
    return *m_drawer;
}

IrcHub& QuorTermApp::irc()
{
    if (!m_irc) {
        m_irc = std::make_unique<IrcHub>(IrcSession::Options{.keychain = m_keychain.get()});
        connect(&drawer(), &DrawerModel::discardIrcConnection, m_irc.get(), &IrcHub::discard);
    }
    return *m_irc;
}

void QuorTermApp::launch()
{
    m_launched = true;
    startNetLinksTimer();
    setUpTray();
    installWindowParts();
    // The first window runs what the command line asked for; its shell starts once the window is shown.
    const std::shared_ptr<TermSession>& main = m_tabs->mainSession();
    if (m_options.launch.asksForWindow() && main && !main->view()) {
        main->setCommand(m_options.launch.command, m_options.launch.environment, m_options.launch.hold);
        if (m_options.launch.workingDirectory)
            main->ctx().setCwd(*m_options.launch.workingDirectory);
    }
    showMainWindow();
    if (m_options.launch.title && main)
        m_tabs->rename(main->id(), m_options.launch.title);
    m_steps << QStringLiteral("main window");
}

void QuorTermApp::installNetworkSection()
{
    m_radio = std::make_unique<NetworkManagerRadio>(QDBusConnection::systemBus());
    NetModel::Sources sources = NetModel::Sources::system(m_radio.get(), [this] { return anyTerminalWindowSeen(); });
    sources.after = [this](QObject* receiver, int ms, std::function<void()> fire) {
        m_frames.waitAbout(FrameClock::drawerFrameMs, ms, receiver, std::move(fire));
    };
    m_network = std::make_unique<NetModel>(std::move(sources));
}

bool QuorTermApp::anyTerminalWindowSeen() const
{
    // A section in a tab window keeps its numbers live while the main window is hidden; with no terminal
    // window at all there is nothing to wait for.
    bool any = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<MainWindow*>(window) && !qobject_cast<TabWindow*>(window))
            continue;
        any = true;
        if (quorVisible(window))
            return true;
    }
    return !any;
}

void QuorTermApp::installWindowParts()
{
    // Tab windows show the same root view as the main window, on the same models.
    ThemeStore& store = themes(); // the store first, then the drawer
    WindowParts::Actions actions;
    actions.showMainWindow = [this] { showMainWindow(); };
    actions.openSettings = [this] { showSettings(); };
    actions.openThemeEditor = [this] { showThemeEditor(); };
    actions.quit = [this] { quit(); };
    actions.disconnectAllIrc = [this] { irc().disconnectAll(); };
    actions.showHelp = [this](const QString& section) { showHelp(section); };
    m_composition = std::make_unique<AppComposition>(
        AppComposition::Models{store, library(), favorites(), drawer(), m_defaults, *m_render, *m_tabs, *m_activeWindow,
                               m_options.platform, *m_log, *m_updater, *m_opener,
                               WidgetServices{.ircHub = &irc(),
                                              .nowPlaying = &nowPlaying(),
                                              .network = m_network.get(),
                                              .defaults = &m_defaults,
                                              .keychain = m_keychain.get(),
                                              .shells = &m_tabs->shells(),
                                              .pulseBars = &m_pulseBars,
                                              .pulseOutages = &m_pulseOutages,
                                              .frames = &m_frames},
                               WidgetViews(m_kinds)},
        actions);
}

void QuorTermApp::startNetLinksTimer()
{
    if (m_netThread)
        return;
    std::function<void()> tick = m_options.netLinksTick;
    if (!tick) {
        auto writer = std::make_shared<NetLinks::Writer>();
        tick = [writer] { writer->write(IfStats::addresses(), NetLinks::url(), NetLinks::Clock::now()); };
    }
    const std::chrono::milliseconds first = m_options.netLinksFirst;
    const std::chrono::milliseconds every = m_options.netLinksEvery;

    // Its own thread: a tick reads the interfaces and writes a file, and the windows never wait for it.
    m_netThread = new QThread(this);
    m_netThread->setObjectName(QStringLiteral("net-links"));
    auto* worker = new QObject;
    worker->moveToThread(m_netThread);
    connect(m_netThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(m_netThread, &QThread::started, worker, [worker, tick, first, every] {
        auto* timer = new QTimer(worker);
        timer->setTimerType(Qt::CoarseTimer); // lets the system bundle the wake-ups
        QObject::connect(timer, &QTimer::timeout, worker, tick);
        QTimer::singleShot(first, Qt::CoarseTimer, worker, [timer, tick, every] {
            tick();
            timer->start(every);
        });
    });
    m_netThread->start(QThread::LowPriority);
    m_steps << QStringLiteral("net-links timer");
}

void QuorTermApp::setUpTray()
{
    if (m_options.trayIcon && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(trayPicture(), this);
        m_tray->setToolTip(QStringLiteral("QuorTerm"));
        auto* menu = new QMenu;
        connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
        menu->addAction(QStringLiteral("Show Main Window"), this, &QuorTermApp::showMainWindow);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Quit QuorTerm"), this, &QuorTermApp::quit);
        m_tray->setContextMenu(menu);
        ThemeStore& store = themes();
        const auto restyle = [menu, &store] { ThemedPopup::style(menu, store.theme()); };
        restyle();
        connect(&store, &ThemeStore::themeIDChanged, menu, restyle);
        connect(&store, &ThemeStore::revisionChanged, menu, restyle);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                showMainWindow();
        });
        m_tray->show();
    } else {
        // No tray: the last terminal window to go takes the program with it. Windows hide rather than
        // close (the main one always does), so their going out of sight is what counts.
        m_tabs->setRunEndsWithLastWindow(true);
        qApp->installEventFilter(this);
    }
    // The toolkit's own rule would count the settings or help window as a reason to stay.
    QApplication::setQuitOnLastWindowClosed(false);
    m_steps << QStringLiteral("tray");
}

MainWindow* QuorTermApp::mainWindow() const
{
    return m_mainWindow.data();
}

void QuorTermApp::showMainWindow()
{
    if (!m_composition)
        return; // not launched: there is nothing to build windows with yet
    if (!m_mainWindow) {
        m_mainWindow = m_composition->makeMainWindow();
        connect(m_mainWindow->content(), &ContentView::firstFrameShown, this, &QuorTermApp::firstFrameShown);
    }
    m_mainWindow->showMain();
}

void QuorTermApp::reopen()
{
    // A plain start asks for a login shell, as with any terminal: not for the command a first start with
    // -e ran in the main window. While that command runs, the shell gets a window of its own; once it
    // has ended, the main window goes back to the login shell.
    const std::shared_ptr<TermSession>& main = m_tabs->mainSession();
    if (m_launched && main && main->runsOwnCommand()) {
        if (main->ctx().shellPID() > 0) {
            openWindow({});
            return;
        }
        main->setCommand({});
        main->restartShell();
        if (m_mainWindow)
            m_tabs->styleTab(m_mainWindow, *main);
    }
    const bool visibleWindows = anyOtherWindowVisible(nullptr);
    if (visibleWindows && m_mainWindow && m_mainWindow->isVisible() && !m_mainWindow->isMinimized())
        return;
    showMainWindow();
}

void QuorTermApp::openWindow(const CommandLine::Launch& launch)
{
    if (!m_launched)
        return;
    TabCenter& tabs = *m_tabs;
    const qsizetype before = tabs.all().size();
    tabs.newWindow(launch.workingDirectory, launch.command, launch.environment, launch.hold);
    const QList<std::shared_ptr<TermSession>> sessions = tabs.all();
    if (sessions.size() <= before)
        return; // no window could be made
    const std::shared_ptr<TermSession>& newest = sessions.last();
    if (launch.title)
        tabs.rename(newest->id(), launch.title);
    // The caller is waiting in front of it: bring the new window forward.
    if (QWidget* window = tabs.window(*newest)) {
        window->raise();
        window->activateWindow();
    }
}

bool QuorTermApp::anyOtherWindowVisible(const QWidget* except)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != except && window->isVisible() && window->isWindow() && window->windowType() != Qt::Popup &&
            window->windowType() != Qt::ToolTip)
            return true;
    return false;
}

bool QuorTermApp::anyTerminalWindowVisible()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if ((qobject_cast<MainWindow*>(window) || qobject_cast<TabWindow*>(window)) && window->isVisible())
            return true;
    return false;
}

bool QuorTermApp::eventFilter(QObject* watched, QEvent* event)
{
    // A window being destroyed is no longer a main window: it is not compared through the typed pointer.
    const auto* main = event->type() == QEvent::Close ? qobject_cast<MainWindow*>(watched) : nullptr;
    if (main && main == m_mainWindow &&
        !m_tabs->agreeToCloseWindow(m_tabs->mainSession(), CloseConfirmation::Noun::Window, m_mainWindow)) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::Hide && !m_checkQueued &&
        (qobject_cast<MainWindow*>(watched) || qobject_cast<TabWindow*>(watched))) {
        // A tab switch shows one window before it hides the other, and a closing tab's neighbour comes
        // up in the same turn: the count is taken once things have settled.
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &QuorTermApp::quitWhenNoTerminalWindow, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void QuorTermApp::quitWhenNoTerminalWindow()
{
    m_checkQueued = false;
    if (m_tray || anyTerminalWindowVisible())
        return;
    // A window closed without its question (closing asks while the window is still there): the main
    // window comes back to ask over, and stays when the answer is Cancel.
    TabCenter& tabs = *m_tabs;
    if (!tabs.agreedToClose(tabs.all())) {
        showMainWindow();
        if (!tabs.agreeToClose(tabs.all(), CloseConfirmation::Noun::Window, m_mainWindow))
            return;
    }
    qInfo("QuorTerm: the last terminal window closed; quitting");
    quit();
}

void QuorTermApp::quit()
{
    TabCenter& tabs = *m_tabs;
    const QList<std::shared_ptr<TermSession>> sessions = tabs.all();
    if (!tabs.agreeToClose(sessions, CloseConfirmation::Noun::Window, m_activeWindow->window()))
        return;
    // Every window's own closing steps: a tab window hangs its shell up, the main window hides, the
    // others just go. The toolkit's own quit would stop at the first window that only hides.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isWindow() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            windows << window;
    for (const QPointer<QWidget>& window : std::as_const(windows))
        if (window)
            window->close();
    QCoreApplication::exit(0);
}

ThemeEditorWindow* QuorTermApp::themeEditor() const
{
    return m_themeEditor;
}

void QuorTermApp::showThemeEditor()
{
    if (!m_themeEditor) {
        m_themeEditor = new ThemeEditorWindow(themes(), library(), favorites());
        m_themeEditor->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_themeEditor->show();
    m_themeEditor->raise();
    m_themeEditor->activateWindow();
    QuitShortcut::attach(m_themeEditor, [this] { quit(); });
}

void QuorTermApp::showSettings()
{
    const QuorSettingsView::Services services = QuorSettingsView::services(
        m_defaults, themes(), *m_render, *m_log, *m_updater, library(), favorites(), m_tabs->shellSetup());
    QuitShortcut::attach(SettingsWindow::openOrRaise(m_settingsWindow, services), [this] { quit(); });
}

SettingsWindow* QuorTermApp::settingsWindow() const
{
    return m_settingsWindow.data();
}

void QuorTermApp::showHelp(const QString& section)
{
    m_helpNav->setSelected(section);
    QuitShortcut::attach(HelpWindow::openOrRaise(m_helpWindow, themes(), *m_helpNav), [this] { quit(); });
}

HelpWindow* QuorTermApp::helpWindow() const
{
    return m_helpWindow.data();
}
