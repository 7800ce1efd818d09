#pragma once
// Who builds what: the one place that puts the program's windows together. The application makes it at
// launch from its models and the platform services, and everything a window is built of comes from here:
// the main window, the root view of every tab window, the parts around the pane (WindowParts), the
// terminal parts every pane makes its view with (AppTerminalParts), the screen-lock state on the
// platform's lock signals, and the program's one clipboard, which every view, bridge and drawer slot is
// handed. It also answers the tab registry's requests for a tab window or the main
// window. Main thread only; the windows it made must be gone before it goes.
//
//   QuorTermApp ── models (ThemeStore, ThemeLibrary, Favorites, DrawerModel, Defaults, SessionLog,
//        │         UpdaterCenter), PlatformServices, the link opener, actions
//        │
//        └─ AppComposition ── WindowContext ──┬─ MainWindow ── ContentView ─┬─ MainPane ── TerminalPane ── TerminalView
//                                             └─ TabWindow ─── ContentView  └─ WindowParts: title bar, strip, drawer,
//                                                                              bars, overlays, menus
#include "ui/app/AppTerminalParts.h"
#include "ui/tabs/TabWindow.h"
#include "ui/window/WindowContext.h"
#include "ui/window/WindowParts.h"

#include <QObject>
#include <memory>

class AudioViz;
class Clipboard;
class ContentView;
class MainWindow;
class ScreenLockMonitor;
class JackInController;
class LinkOpener;
class RenderSettings;
class TermSession;
class WindowKeyboard;

class AppComposition : public QObject {
    Q_OBJECT
public:
    struct Models {
        ThemeStore& themes;
        ThemeLibrary& library;
        Favorites& favorites;
        DrawerModel& drawer;
        Defaults& defaults;
        RenderSettings& render;
        TabCenter& tabs;
        // The one the registry was given.
        const ActiveWindow& activeWindow;
        const PlatformServices& platform;
        SessionLog& log;
        UpdaterCenter& updater;
        // What the terminals' link clicks go through.
        LinkOpener& links;
        // The IRC sessions and the players' model the drawer slots share; the composition adds the
        // audio level source, which runs on its lock monitor.
        WidgetServices widgets = {};
        // What each drawer slot builds its widget with.
        WidgetViews views = {};
    };

    // `showMainWindow` answers the registry's request for the main window; the actions serve the menus
    // and bars of every window.
    AppComposition(const Models& models, const WindowParts::Actions& actions, QObject* parent = nullptr);
    ~AppComposition() override;

    const WindowContext& context() const { return m_context; }
    ScreenLockState& screenLock() const { return *m_lockState; }
    Clipboard& clipboard() const { return *m_clipboard; }

    MainWindow* makeMainWindow();
    // The root view of a terminal window for `session`.
    ContentView* makeRootView(const std::shared_ptr<TermSession>& session, QWidget* parent = nullptr);
    TabWindow::ContentFactory rootViewFactory();

private:
    // The keeper of one window's keyboard: one to each window, handed to its root view.
    WindowKeyboard& makeKeyboard();

    std::unique_ptr<ScreenLockMonitor> m_lockMonitor;
    std::unique_ptr<ScreenLockState> m_lockState;
    std::unique_ptr<AudioViz> m_eqShared;
    std::unique_ptr<JackInController> m_intro; // the first shell of the run plays it
    std::unique_ptr<Clipboard> m_clipboard;
    AppTerminalParts m_terminal;
    WindowParts m_parts;
    WindowContext m_context;
};
