#include "ui/app/MainWindow.h"

#include <QPalette>
#include <QWidget>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QuorTerm"));
    resize(1000, 640);
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, QColor(0x0b, 0x0d, 0x14));
    central->setPalette(pal);
    setCentralWidget(central);
}
