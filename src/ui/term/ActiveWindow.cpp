/*
 * Answers which window is key and whether the application is in front, and tells watchers when the
 * key window changes. Answers come from a replaceable source whose unset functions fall back to
 * Qt. The first watch() made with a GUI application present hooks Qt's focus signal, which then
 * feeds announce().
 */
#include "ui/term/ActiveWindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

namespace ActiveWindow {

namespace {

Source& source()
{
    static Source instance;
    return instance;
}

using Watchers = std::vector<std::pair<QPointer<QObject>, std::function<void(QWidget*)>>>;

Watchers& watchers()
{
    static Watchers list;
    return list;
}

void followWindowSystem()
{
    static bool following = false;
    // Without a GUI application the flag stays false, so a later watch() tries again.
    if (following || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    following = true;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* focused) {
        // Only a source with its own `window` mutes these changes; replacing just
        // applicationActive does not.
        if (!focused || source().window)
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == focused) {
                announce(top);
                return;
            }
    });
}

} // namespace

bool applicationActive()
{
    if (source().applicationActive)
        return source().applicationActive();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

QWidget* window()
{
    if (source().window)
        return source().window();
    return QApplication::activeWindow();
}

bool isKey(const QWidget* candidate)
{
    return candidate && window() == candidate;
}

void watch(QObject* context, std::function<void(QWidget*)> changed)
{
    followWindowSystem();
    // Entries of destroyed contexts are dropped here; until then announce() skips them by its null
    // check.
    std::erase_if(watchers(), [](const auto& w) { return w.first.isNull(); });
    watchers().emplace_back(context, std::move(changed));
}

void setSource(Source replacement)
{
    source() = std::move(replacement);
}

void announce(QWidget* window)
{
    const Watchers current = watchers(); // a watcher may add others
    for (const auto& [context, changed] : current)
        if (context)
            changed(window);
}

} // namespace ActiveWindow
