#pragma once
// The menu bar of a terminal window: File, Widgets, Theme, Shell, Text, Window and Help. Every item acts
// for the whole program on the registry's current session (TabCenter::current()) and on the models it
// is given. Chords come from ShortcutTable: the tab items show the very actions TabShortcuts gives the
// window, every other item owns its chord, so no chord has two shortcuts. Check items and enabled states
// are read again each time a menu opens (and the tab items whenever the registry changes).
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class DrawerModel;
class DrawerWindowState;
class Favorites;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TabCenter;
class ThemeActionContext;
class ThemeLibrary;
class RenderSettings;
class SessionLog;
class ThemeStore;
class UpdaterCenter;

class AppMenus : public QObject {
    Q_OBJECT
public:
    struct Context {
        ThemeStore& themes;
        ThemeLibrary& library;
        Favorites& favorites;
        // The drawer as the menus' window has it.
        DrawerWindowState& drawerState;
        TabCenter& tabs;
        SessionLog& log;
        UpdaterCenter& updater;
        RenderSettings* render = nullptr; // none: the glow item does nothing
        // What only the application can do; an unset hook leaves its item doing nothing (showMainWindow
        // falls back to the registry's own).
        std::function<void()> showMainWindow = {};
        std::function<void()> about = {};
        std::function<void()> openSettings = {};
        std::function<void()> openThemeEditor = {};
        std::function<void()> quit = {};
        std::function<void()> disconnectAllIrc = {};
        std::function<void(const QString& section)> showHelp = {};
        // Where the bar goes; unset: the window's own menu-bar place (see install).
        std::function<void(QMenuBar& bar)> place = {};
    };

    // Builds the menus into a new menu bar of `window` and puts it in place: the context's `place`, else
    // QMainWindow::setMenuBar, else the window's layout's menu bar, else a plain child. Also installs the window's tab
    // shortcuts. The returned object belongs to the menu bar.
    static AppMenus* install(QWidget& window, const Context& context);

    QMenuBar* menuBar() const { return m_bar; }
    // The item with that title anywhere in the bar (the first one); none when there is no such item.
    QAction* action(const QString& title) const;
    QMenu* menu(const QString& title) const;

private:
    AppMenus(QWidget& window, QMenuBar* bar, const Context& context);
    ~AppMenus() override;
    QAction* add(QMenu* menu, const QString& title, std::function<void()> run);
    QAction* addCheck(QMenu* menu, const QString& title, std::function<bool()> state, std::function<void(bool)> set);
    void buildFile();
    void buildWidgets();
    void buildTheme();
    void buildShell();
    void buildText();
    void buildWindow();
    void buildHelp();
    void refreshTabItems();
    TabCenter& tabs() const { return *m_tabs; }

    QWidget& m_window;
    QMenuBar* m_bar;
    ThemeStore& m_themes;
    Favorites& m_favorites;
    DrawerModel& m_drawer;
    DrawerWindowState& m_drawerState;
    TabCenter* m_tabs;
    SessionLog& m_log;
    UpdaterCenter& m_updater;
    Context m_hooks;
    std::unique_ptr<ThemeActionContext> m_themeActions;
    QList<QPointer<QAction>> m_tabNumberItems;
    QPointer<QAction> m_resetName;
};
