#pragma once
#include <QMainWindow>
#include <QPointer>

class CommandGutter;
class TerminalPane;
class TerminalView;
class ThemeStore;

// The program's main window: the main session's terminal pane with its command gutter. The tabs, the
// drawer, the bars and the exited banner move in around it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Follows `themes` (one of its own when none is given).
    explicit MainWindow(ThemeStore* themes = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    TerminalPane* pane() const { return m_pane; }
    TerminalView* terminal() const;
    CommandGutter* gutter() const { return m_gutter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();

    QPointer<ThemeStore> m_themes;
    TerminalPane* m_pane = nullptr;
    CommandGutter* m_gutter = nullptr;
};
