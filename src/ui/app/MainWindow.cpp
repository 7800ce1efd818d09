#include "ui/app/MainWindow.h"

#include "ui/term/TerminalView.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("QuorTerm"));
    m_terminal = new TerminalView(this);
    m_terminal->setBackgroundColor(QColor(0x0b, 0x0d, 0x14));
    m_terminal->setForegroundColor(QColor(0xd8, 0xde, 0xf0));
    m_terminal->setCaretColor(QColor(0x00, 0xf0, 0xff));
    setCentralWidget(m_terminal);
    resize(m_terminal->sizeForCells(100, 30));

    connect(m_terminal, &TerminalView::titleChanged, this, [this](const QString& title) {
        setWindowTitle(title.isEmpty() ? QStringLiteral("QuorTerm") : title);
    });
    // Start once the window is laid out, so the shell's first output gets the real width.
    QTimer::singleShot(0, this, &MainWindow::startShell);
}

QString MainWindow::loginShell()
{
    const QString shell = qEnvironmentVariable("SHELL");
    return shell.isEmpty() ? QStringLiteral("/bin/zsh") : shell;
}

void MainWindow::startShell()
{
    const QString shell = loginShell();
    QStringList env = TerminalView::defaultEnvironment(QStringLiteral("xterm-256color"), true);
    env << QStringLiteral("TERM_PROGRAM=QuorTerm");
    const QString argv0 = QStringLiteral("-") + QFileInfo(shell).fileName();
    if (!m_terminal->startChild(shell, {QStringLiteral("-l")}, env, argv0, QDir::homePath()))
        qWarning("QuorTerm: could not start %s: %s", qPrintable(shell), qPrintable(m_terminal->lastStartError()));
    m_terminal->setFocus();
}
