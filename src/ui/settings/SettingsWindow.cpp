/*
 * Wraps the settings form in a top-level window and keeps at most one per `kept` pointer. The form
 * is created without a parent and passes to the window, which then owns it.
 */
#include "ui/settings/SettingsWindow.h"

#include "core/theme/ThemeStore.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/KeptWindow.h"
#include "ui/settings/QuorSettingsView.h"

#include <QShortcut>
#include <QVBoxLayout>

SettingsWindow* SettingsWindow::openOrRaise(QPointer<SettingsWindow>& kept, const QuorSettingsView::Services& services)
{
    return KeptWindow::show(kept, [&] {
        auto* window = new SettingsWindow(new QuorSettingsView(services));
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The form holds the theme store by reference, so the window must not outlive it for long;
        // deleteLater() removes it once control is back in the event loop.
        connect(&services.themes, &QObject::destroyed, window, &QObject::deleteLater);
        return window;
    });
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
