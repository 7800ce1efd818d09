/*
 * Adds the quit chord to a window as a window-wide action that runs the caller's callback.
 */
#include "ui/commands/QuitShortcut.h"

#include "core/app/ShortcutTable.h"

#include <QAction>
#include <QWidget>

namespace QuitShortcut {

void attach(QWidget* window, const std::function<void()>& quit)
{
    static const QString name = QStringLiteral("quitShortcut");
    // The object name marks a window already served; a second action on the same chord would make
    // it ambiguous and trigger neither.
    if (!window || !quit || window->findChild<QAction*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* action = new QAction(ShortcutTable::quit, window);
    action->setObjectName(name);
    action->setShortcuts(ShortcutTable::chords(ShortcutTable::quit));
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, window, [quit] { quit(); });
    window->addAction(action);
}

} // namespace QuitShortcut
