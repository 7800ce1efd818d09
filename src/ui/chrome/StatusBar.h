#pragma once
// The one-line strip of controls under the terminal in every session window: shell state, theme,
// the status line, the logging button, the clock, the drawer's shuffle and hack-mode switches, the
// text-size buttons, the command palette, the drawer's add and show buttons, and the Theme, Shell
// (prompt style) and renderer menus. It keeps no state: everything follows the models.
#include "core/theme/CyberTheme.h"
#include "core/theme/ThemeActions.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class DrawerModel;
class DrawerWindowState;
class Favorites;
class LoggingButton;
class OutlineButton;
class QLabel;
class RenderMenu;
class RenderSettings;
class SessionContext;
class SessionLog;
class ShellSetup;
class ShellStatusLine;
class StatusClock;
class StatusClockTick;
class ThemeActionContext;
class ThemeMenuItems;
class ThemeStore;

class StatusBar : public QWidget {
    Q_OBJECT
public:
    // What the bar works on. Left empty, the renderer settings are none, and the theme actions get dialogs
    // over the bar's window and `library`.
    struct Models {
        ThemeStore& themes;
        // The drawer as the bar's window has it.
        DrawerWindowState& drawerState;
        SessionContext& session;
        ThemeLibrary& library;
        Favorites& favorites;
        SessionLog& log;
        // The second tick the clock follows.
        StatusClockTick& clockTick;
        // The prompt menu's choices reach the shells through it.
        ShellSetup& shell;
        RenderSettings* render = nullptr;
        const ThemeActions::Env* themeActions = nullptr;
        std::function<void()> openThemeEditor = {};
    };

    explicit StatusBar(const Models& models, QWidget* parent = nullptr);
    ~StatusBar() override;

    bool shellAlive() const { return m_alive; }
    void setShellAlive(bool alive);

    // The parts, for the window's keyboard users and for tests.
    QLabel* shellState() const { return m_shellState; }
    QLabel* themeName() const { return m_themeName; }
    ShellStatusLine* statusLine() const { return m_statusLine; }
    StatusClock* clock() const { return m_clock; }
    OutlineButton* shuffleButton() const { return m_shuffle; }
    OutlineButton* hackButton() const { return m_hack; }
    OutlineButton* smallerButton() const { return m_smaller; }
    QLabel* fontSizeLabel() const { return m_fontSize; }
    OutlineButton* largerButton() const { return m_larger; }
    OutlineButton* commandsButton() const { return m_commands; }
    OutlineButton* addPaneButton() const { return m_addPane; }
    OutlineButton* widgetsButton() const { return m_widgets; }
    OutlineButton* themeMenuButton() const { return m_themeMenu; }
    OutlineButton* shellMenuButton() const { return m_shellMenu; }
    RenderMenu* renderMenu() const { return m_render; }
    LoggingButton* loggingButton() const { return m_logging; }

    // The bar's narrowest: with every foldable button folded.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTheme();
    // Folds buttons to their symbol, the rightmost first, until the row fits the bar's width.
    void fold();
    QList<OutlineButton*> foldable() const;
    void refresh();

    ThemeStore& m_themes;
    DrawerModel& m_drawer;
    DrawerWindowState& m_drawerState;
    QPointer<SessionContext> m_session;
    CyberTheme m_theme;
    bool m_alive = true;
    std::unique_ptr<ThemeActionContext> m_ownThemeActions;
    ThemeMenuItems* m_themeItems = nullptr;

    QLabel* m_shellState = nullptr;
    QLabel* m_themeName = nullptr;
    ShellStatusLine* m_statusLine = nullptr;
    LoggingButton* m_logging = nullptr;
    StatusClock* m_clock = nullptr;
    OutlineButton* m_shuffle = nullptr;
    OutlineButton* m_hack = nullptr;
    OutlineButton* m_smaller = nullptr;
    QLabel* m_fontSize = nullptr;
    OutlineButton* m_larger = nullptr;
    OutlineButton* m_commands = nullptr;
    OutlineButton* m_addPane = nullptr;
    OutlineButton* m_widgets = nullptr;
    OutlineButton* m_themeMenu = nullptr;
    OutlineButton* m_shellMenu = nullptr;
    RenderMenu* m_render = nullptr;
};
