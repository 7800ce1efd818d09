/*
 * Keeps at most one shared settings window and puts the settings form in it. showShared() builds
 * the window when none exists and otherwise reuses it, then brings it to the front; the
 * constructor lays out the form and ties Escape to close().
 */
#include "ui/app/SettingsWindow.h"

#include "core/theme/ThemeStore.h"
#include "ui/app/QuorSettingsView.h"
#include "ui/kit/ChromeStyle.h"

#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The QPointer turns null by itself when the window is destroyed, so the next showShared() after
// that builds a new one.
QPointer<SettingsWindow>& sharedWindow()
{
    static QPointer<SettingsWindow> window;
    return window;
}

} // namespace

SettingsWindow* SettingsWindow::showShared(ThemeStore& themes, RenderSettings& render, ShellSetup& shell)
{
    QPointer<SettingsWindow>& window = sharedWindow();
    // The three arguments count only in this branch; while a window exists, later calls ignore
    // them.
    if (!window) {
        window = new SettingsWindow(new QuorSettingsView(QuorSettingsView::shared(themes, render, shell)));
        window->setAttribute(Qt::WA_DeleteOnClose);
        connect(&themes, &QObject::destroyed, window.data(), &QObject::deleteLater);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

SettingsWindow* SettingsWindow::shared()
{
    return sharedWindow();
}

SettingsWindow::SettingsWindow(QuorSettingsView* view, QWidget* parent) : QWidget(parent, Qt::Window), m_view(view)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(title);
    setPalette(ChromeStyle::darkPalette());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setParent(this);
    layout->addWidget(view);
    setMinimumSize(minimumWidth, minimumHeight);
    resize(QuorSettingsView::side, QuorSettingsView::side);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}
