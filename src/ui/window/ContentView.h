#pragma once
// The root view of every terminal window, for one session: the main pane with its terminal, the place of
// the widget drawer, the scanline layer, and the slots where the title bar, tab strip, status bar and
// footer plug in. It follows whether its window is visible and key and whether the program is in front,
// and from that decides whether the window is idle (Idle-Zero drops the scanlines and the glow) and
// whether the drawer's widgets may run. It carries out the shell's control verbs posted by its own
// session and ignores everyone else's.
#include "core/base/QuorCommand.h"
#include "core/drawer/DrawerWidth.h"
#include "core/theme/CyberTheme.h"
#include "ui/window/WindowContext.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class DrawerModel;
class DrawerWindowState;
class MainPane;
class PullTab;
class Scanlines;
class TermSession;
class ThemeStore;
class WindowKeyboard;

class ContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr double panicFailedToastSeconds = 4;

    static constexpr int firstLookMs = 600;
    static constexpr int snapDelayMs = 300;
    // Longest the drawer waits for the starting shell's first output to be drawn.
    static constexpr int drawerWaitMs = 1000;
    static constexpr double minHeight = 600;

    // The parts around the pane come from the context's WindowParts (none: the pane alone). The window's
    // keyboard keeper and its drawer state come from the application; a view made without a drawer state
    // (a test's) makes its own. The view owns them.
    ContentView(const std::shared_ptr<TermSession>& session, const WindowContext& context, WindowKeyboard& keyboard,
                QWidget* parent = nullptr, DrawerWindowState* drawerState = nullptr);
    ~ContentView() override;

    const std::shared_ptr<TermSession>& session() const { return m_session; }
    const WindowContext& context() const { return m_context; }
    ThemeStore& themes() const { return m_context.themes; }
    DrawerModel& drawer() const { return m_context.drawer; }
    // What the user does with the drawer in this window: its keyboard slot, its open panel.
    DrawerWindowState& drawerState() const { return *m_drawerState; }
    MainPane* mainPane() const { return m_mainPane; }
    QWidget* titleBar() const { return m_titleBar; }
    QWidget* statusBar() const { return m_statusBar; }
    PullTab* pullTab() const { return m_pullTab; }
    QWidget* drawerHost() const { return m_drawerHost; }
    Scanlines* scanlines() const { return m_scanlines; }
    WindowKeyboard& keyboard() const { return *m_keyboard; }

    bool shellAlive() const;
    bool idle() const;
    bool widgetsRun() const;
    // Whether this window tells the user that hack mode could not start (the drawer is every window's):
    // it shows the current session, or there is only one session.
    bool showsPanicFailure() const;
    // Closes the picker, the slot settings and the palette; the keyboard goes back to where the user was
    // when the panel opened.
    void closeOverlays();

    // The drawer's width for this window: the width being dragged, else the stored one, within limits.
    double drawerWidth() const;
    // The divider's three actions.
    void dividerDragged(double width);
    void dividerReleased(const DrawerWidth::Drag& result);
    void dividerDoubleClicked();

    // Carries out a verb as if this view's session had posted it.
    void perform(const QuorCommand& command);

    // What the terminal, the bars and the open drawer need, but no more than the screen holds.
    QSize minimumSizeHint() const override;

signals:
    // The window's first frame is on screen with the shell's first output (or the shell has printed
    // nothing for a while): what that frame did not need may start.
    void firstFrameShown();
    void idleChanged(bool idle);
    void widgetsRunChanged(bool run);
    // The drawer's width as laid out (while open); also whenever the view's own width changed, since the
    // drawer's limits follow it.
    void drawerWidthChanged(double width);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The height floor, within the screen the window is on.
    void fitScreen();
    void applyTheme();
    void refreshWindowState();
    void recompute();
    void layoutDrawer();
    void placePullTab();
    void adoptWindow();
    void watchWindow();
    void queueDrawer();
    void buildDrawer();
    QWidget* hostWindow() const;
    void snap(const QString& path);

    std::shared_ptr<TermSession> m_session;
    const WindowContext m_context;
    ThemeStore& m_themes;
    DrawerModel& m_drawer;
    CyberTheme m_theme;
    MainPane* m_mainPane = nullptr;
    QWidget* m_mainArea = nullptr;
    QWidget* m_drawerHost = nullptr;
    QWidget* m_titleBar = nullptr;
    QWidget* m_statusBar = nullptr;
    PullTab* m_pullTab = nullptr;
    double m_shownDrawerWidth = -1;
    int m_shownWindowWidth = -1;
    QWidget* m_overlays = nullptr;
    Scanlines* m_scanlines = nullptr;
    WindowKeyboard* m_keyboard = nullptr;
    DrawerWindowState* m_drawerState = nullptr;
    QPointer<QWidget> m_watchedWindow;
    QPointer<QWidget> m_adoptedWindow;
    QPointer<QObject> m_watchedHandle;

    bool m_idleZeroOn = true;
    bool m_locked = false;
    bool m_windowVisible = true;
    bool m_windowKey = true;
    bool m_appActive = true;
    bool m_firstShown = false;
    bool m_drawerQueued = false;
    bool m_drawerBuilt = false;
    QMetaObject::Connection m_drawerWait;
    bool m_idle = false;
    bool m_widgetsRun = true;
    std::optional<double> m_dragWidth;
    std::optional<double> m_frozenMainWidth;
};
