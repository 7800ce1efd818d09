#pragma once
#include <QMainWindow>

// The program's main window. It starts empty and dark; the terminal pane and the drawer move in later.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
