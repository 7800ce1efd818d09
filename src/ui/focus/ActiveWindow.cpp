/*
 * Answers which window is key and whether the application is in front, taking each answer from the
 * Source's function where one is set and from Qt otherwise. The constructor passes on Qt's own
 * changes only for the answers the Source leaves open; the announce methods emit in either case.
 */
#include "ui/focus/ActiveWindow.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <utility>

ActiveWindow::ActiveWindow(QObject* parent) : ActiveWindow(Source{}, parent) {}

ActiveWindow::ActiveWindow(Source source, QObject* parent) : QObject(parent), m_source(std::move(source))
{
    // Without a GUI application there is nothing to connect to, and only the announce methods
    // emit.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (!m_source.applicationActive)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { announceApplicationActive(state == Qt::ApplicationActive); });
    if (m_source.window)
        return;
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        // Null means the focus left this application's windows, so none became key.
        if (!focused)
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == focused) {
                announce(top);
                return;
            }
    });
}

bool ActiveWindow::applicationActive() const
{
    if (m_source.applicationActive)
        return m_source.applicationActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QWidget* ActiveWindow::window() const
{
    if (m_source.window)
        return m_source.window();
    return QApplication::activeWindow();
}

bool ActiveWindow::isKey(const QWidget* candidate) const
{
    return candidate && window() == candidate;
}

void ActiveWindow::announce(QWidget* window)
{
    emit changed(window);
}

void ActiveWindow::announceApplicationActive(bool active)
{
    emit applicationActiveChanged(active);
}
