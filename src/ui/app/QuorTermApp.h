#pragma once
// The application: its start-up sequence, the models every window shares (the current-theme store, the
// drawer model, the session log, the updater), the main, settings and help windows and what brings them
// back, and the background work of a run.
//
// Start-up, in this order: program identity (a development copy keeps its own folders and keyring
// service) → one running copy per user → the release's one-time defaults, with the keyring sweep on a
// worker thread, and the session log → the watched theme library → the network section → the updater.
// The theme store and the drawer model are made on first use, once. launch() then starts the
// network-links timer on a thread of its own, sets up the tray icon, puts the window parts together
// (AppComposition) and shows the main window.
//
// Without a dock the program must stay reachable: where the desktop has a tray, closing every window
// leaves the tray icon; where it has none, closing the last visible terminal window quits (whatever
// else is open, and however the window went: its close, the tab's close, the main chip's close), so no
// invisible process is left behind. Starting the program again shows the running copy's main window.
#include "core/app/AppDefaults100.h"
#include "core/app/CommandLine.h"
#include "core/network/PulseBarsFile.h"
#include "core/network/PulseOutages.h"
#include "platform/PlatformServices.h"
#include "platform/UpdateFeed.h"
#include "ui/app/WidgetKinds.h"
#include "ui/widgetkit/FrameClock.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class NowPlaying;
class PlayerBus;
class ActiveWindow;
class AppComposition;
class Defaults;
class DesktopLinkOpener;
class DrawerModel;
class HelpNav;
class HelpWindow;
class Favorites;
class IrcHub;
class Keychain;
class MainWindow;
class NetModel;
class QSystemTrayIcon;
class RenderSettings;
class SessionLog;
class SettingsWindow;
class QThread;
class QWidget;
class SingleInstance;
class TabCenter;
class TermSession;
class ThemeEditorWindow;
class ThemeFollower;
class ThemeLibrary;
class ThemeStore;
class UpdaterCenter;
class WifiRadio;
class X11VisibilityWatch;

class QuorTermApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::optional<QString> applicationID;          // none: the release identity
        Defaults* defaults = nullptr;                  // the program's settings; must be given
        bool singleInstance = true;                    // claim the per-user channel
        QString instanceName = {};                     // SingleInstance::defaultName() when empty
        bool trayIcon = true;                          // use the desktop's tray when it has one
        AppDefaults100::Sweep keychainSweep = {};      // the keychain's migrateLegacyItems when empty
        std::function<void()> netLinksTick = {};       // the interfaces through a NetLinks::Writer when empty
        std::chrono::milliseconds netLinksFirst{2000}; // first tick after launch
        std::chrono::milliseconds netLinksEvery{20000};
        // What the command line asked for: the first window's command and folder; when another copy
        // runs, the window it is asked to open.
        CommandLine::Launch launch = {};
        // The desktop's services (PlatformServices::system() in the program; fakes or none in tests).
        PlatformServices platform = {};
        // The update feed, asked for at the "updater" step (the program's: UpdateFeed::buildConfig); none:
        // an updater that makes no checks.
        std::function<UpdateFeed::Config()> updateFeed = {};
    };

    explicit QuorTermApp(Options options, QObject* parent = nullptr);
    ~QuorTermApp() override;

    // Another copy was running: it was asked to show its window and this one should end.
    bool alreadyRunning() const { return m_alreadyRunning; }

    // The steps taken so far, in order ("identity", "single instance", "defaults", "theme library",
    // "network section", "updater", "theme store", "drawer model", "net-links timer", "tray",
    // "main window").
    const QStringList& steps() const { return m_steps; }

    ThemeStore& themes();
    // The user's theme files, watched from the "theme library" step on; made on first use, once.
    ThemeLibrary& library();
    Favorites& favorites();
    DrawerModel& drawer();
    // The drawer's IRC sessions, one per slot; a slot that stops being an IRC slot loses its session.
    IrcHub& irc();
    // What every network section shows; it samples only while one is attached.
    NetModel& network() { return *m_network; }
    // The music players' model the now-playing panels share; made on first use, once.
    NowPlaying& nowPlaying();
    // The renderer choices every terminal follows.
    RenderSettings& render() { return *m_render; }
    // The one session log: the focused tab's output when logging is on.
    SessionLog& sessionLog() { return *m_log; }
    // The update checks and their status; made at the "updater" step.
    UpdaterCenter& updater() { return *m_updater; }
    // Which section the help window shows.
    HelpNav& helpNav() { return *m_helpNav; }

    // The launch: network-links timer, tray icon (or quitting with the last window), main window.
    void launch();

    MainWindow* mainWindow() const;
    // Shows the main window, making it when there is none.
    void showMainWindow();
    // A later start of the program (the stand-in for a dock click): the main window, with a login shell.
    void reopen();
    // A later start with a command, a folder or a title: a new tab window for it.
    void openWindow(const CommandLine::Launch& launch);

    // What builds the windows; made at launch.
    AppComposition* composition() const { return m_composition.get(); }
    // The sessions, tabs and windows; the main session is its own.
    TabCenter& tabs() const { return *m_tabs; }

    // Opens the theme editor window (at most one) on the theme store, or raises the open one.
    void showThemeEditor();
    // The open theme editor, if any.
    ThemeEditorWindow* themeEditor() const;
    // Opens the settings window (at most one, made on demand).
    void showSettings();
    SettingsWindow* settingsWindow() const;
    // Opens the help window (at most one) at a section of the help book.
    void showHelp(const QString& section);
    HelpWindow* helpWindow() const;

    // "Quit QuorTerm": ends the run whatever windows are open, after one question when a shell runs a
    // program; every window goes through its own closing steps first.
    void quit();

    bool hasTray() const { return m_tray != nullptr; }
    // Whether a terminal window (the main window or a tab window) is on screen.
    static bool anyTerminalWindowVisible();
    QThread* netLinksThread() const { return m_netThread; }

signals:
    // The main window's first frame is on screen with its shell's first output: what that frame did not
    // need may load now.
    void firstFrameShown();

private:
    void installWindowParts();
    void installNetworkSection();
    bool anyTerminalWindowSeen() const;
    void startNetLinksTimer();
    void setUpTray();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void quitWhenNoTerminalWindow();
    static bool anyOtherWindowVisible(const QWidget* except);

    Options m_options;
    Defaults& m_defaults;
    // The window system's key window, for the registry and every window.
    std::unique_ptr<ActiveWindow> m_activeWindow;
    // Outlives every window: the panes and their shells' restart actions refer to it.
    std::unique_ptr<TabCenter> m_tabs;
    QStringList m_steps;
    bool m_alreadyRunning = false;
    bool m_launched = false;
    SingleInstance* m_single = nullptr;
    // The keyring of this copy's service; shared with the start-up sweep, which may outlive the run.
    std::shared_ptr<Keychain> m_keychain;
    std::unique_ptr<RenderSettings> m_render;
    std::unique_ptr<DesktopLinkOpener> m_opener;
    std::unique_ptr<SessionLog> m_log;
    std::unique_ptr<UpdaterCenter> m_updater;
    std::unique_ptr<HelpNav> m_helpNav;
    std::unique_ptr<ThemeLibrary> m_library; // before the store, which looks its themes up there
    std::unique_ptr<Favorites> m_favorites;
    std::unique_ptr<ThemeStore> m_themes;
    std::unique_ptr<X11VisibilityWatch> m_visibilityWatch; // windows covered by others count as hidden
    // The drawer's widget kinds: the one list, composed here.
    const QList<WidgetKindRow> m_kinds = widgetKinds();
    std::unique_ptr<DrawerModel> m_drawer;
    std::unique_ptr<IrcHub> m_irc;
    std::unique_ptr<WifiRadio> m_radio;
    std::unique_ptr<NetModel> m_network;
    std::unique_ptr<PlayerBus> m_playerBus;
    std::unique_ptr<NowPlaying> m_nowPlaying;
    PulseBarsFile::Writer m_pulseBars; // the prompt's signal bars, from every pulse widget
    PulseOutages m_pulseOutages;       // when each host fell silent, for the pulse widgets of every window
    FrameClock m_frames;               // the animated widgets' shared timers
    ThemeFollower* m_follower = nullptr;
    std::unique_ptr<AppComposition> m_composition;
    QPointer<MainWindow> m_mainWindow;
    QPointer<SettingsWindow> m_settingsWindow;
    QPointer<HelpWindow> m_helpWindow;
    QPointer<ThemeEditorWindow> m_themeEditor;
    QThread* m_netThread = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_checkQueued = false;
};
