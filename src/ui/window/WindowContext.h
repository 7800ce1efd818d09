#pragma once
// What every terminal window is built from, handed down by the application (see AppComposition): the
// two shared models, the theme library and favourites, the settings, the screen-lock state, the tab
// registry and which window is key (the registry's own), the platform services, how panes make their
// terminal views, the session log, the updater and the parts around the pane. All of it outlives every
// window.
class ActiveWindow;
class Defaults;
class Favorites;
class DrawerModel;
class RenderSettings;
class ScreenLockState;
class SessionLog;
class TabCenter;
class TerminalParts;
class ThemeLibrary;
class ThemeStore;
class UpdaterCenter;
class WindowParts;
struct PlatformServices;

struct WindowContext {
    ThemeStore& themes;
    ThemeLibrary& library;
    Favorites& favorites;
    DrawerModel& drawer;
    Defaults& defaults;
    ScreenLockState& screenLock;
    TabCenter& tabs;
    const ActiveWindow& activeWindow;
    const PlatformServices& platform;
    TerminalParts& terminal;
    RenderSettings& render;
    SessionLog& log;
    UpdaterCenter& updater;
    // The title bar, strip, drawer, bars, overlays and menus; none: a root view of the pane alone.
    WindowParts* parts = nullptr;
};
