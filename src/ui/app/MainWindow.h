#pragma once
// The window of the main session. Its shell outlives it: closing the window only hides it, and the
// session, its shell and its scroll-back keep running until the window is shown again.
#include <QMainWindow>

class ContentView;
class DrawerModel;
class MainPane;
class TerminalPane;
class TerminalView;
class ThemeStore;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1320;
    static constexpr int defaultHeight = 820;
    inline static const QString identifier = QStringLiteral("quorterm-main");

    MainWindow(ThemeStore& themes, DrawerModel& drawer, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Brings the window back: restored when minimised, shown, raised and given the keyboard.
    void showMain();

    ContentView* content() const { return m_content; }
    MainPane* mainPane() const;
    TerminalPane* pane() const;
    TerminalView* terminal() const;

    // The terminal views' pieces that live in other features (the logging view, the renderer step, the
    // start-up intro); installed once, by the first window.
    static void installTerminalHooks();

signals:
    // The user closed the window and it went out of sight.
    void hiddenByClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ContentView* m_content = nullptr;
};
