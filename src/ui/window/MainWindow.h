#pragma once
// The window of the main session. Its shell outlives it: closing the window only hides it, and the
// session, its shell and its scroll-back keep running until the window is shown again.
#include <QMainWindow>
#include <QRect>
#include <optional>

class ContentView;
class DrawerWindowState;
class MainPane;
class TabCenter;
class TerminalPane;
class TerminalView;
class WindowKeyboard;
struct WindowContext;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1320;
    static constexpr int defaultHeight = 820;
    inline static const QString identifier = QStringLiteral("quorterm-main");

    // `keyboard` and `drawerState`: the window's keyboard keeper and drawer state, from the application
    // (no drawer state: its root view makes one).
    MainWindow(const WindowContext& context, WindowKeyboard& keyboard, DrawerWindowState* drawerState = nullptr,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Brings the window back: restored when minimised, shown, raised and given the keyboard.
    void showMain();

    ContentView* content() const { return m_content; }
    MainPane* mainPane() const;
    TerminalPane* pane() const;
    TerminalView* terminal() const;

signals:
    // The user closed the window and it went out of sight.
    void hiddenByClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TabCenter& m_tabs;
    ContentView* m_content = nullptr;
    // Where the window was when the user closed it.
    std::optional<QRect> m_closedAt;
};
