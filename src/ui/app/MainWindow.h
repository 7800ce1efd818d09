#pragma once
#include <QMainWindow>

class TerminalView;

// The program's main window: for now one terminal running the user's login shell. The pane with
// its restart banner, the tabs and the drawer move in around it.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    TerminalView* terminal() const { return m_terminal; }

    // The login shell: $SHELL when set, else /bin/zsh.
    static QString loginShell();

private:
    void startShell();
    TerminalView* m_terminal = nullptr;
};
