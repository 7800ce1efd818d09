/*
 * Turns the name of a tab command into a call on the TabCenter. install() makes an action for each
 * table entry, and triggering it hands the entry's name to run(), which picks the call.
 */
#include "ui/term/TabShortcuts.h"

#include "core/app/ShortcutTable.h"
#include "core/term/TabSwitch.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"

#include <QAction>
#include <QWidget>

namespace TabShortcuts {

bool run(TabCenter& tabs, const QString& command)
{
    // The menu titles are tried last, and their index counts from 0: the third title gives 2 and
    // selects tab number 3.
    if (command == ShortcutTable::newTab)
        tabs.newTab();
    else if (command == ShortcutTable::newWindow)
        tabs.newWindow();
    else if (command == ShortcutTable::closeTab)
        tabs.closeTab(tabs.current()->id());
    else if (command == ShortcutTable::nextTab)
        tabs.selectTab(1);
    else if (command == ShortcutTable::previousTab)
        tabs.selectTab(-1);
    else if (const qsizetype at = TabSwitch::menuTitles().indexOf(command); at >= 0)
        tabs.selectTabNumber(int(at) + 1);
    else
        return false;
    return true;
}

void install(QWidget& window, TabCenter& tabs)
{
    static const char* const marker = "quortermTabShortcuts";
    // Two actions with the same chord in one window would be ambiguous to Qt, and neither would
    // trigger.
    if (window.property(marker).toBool())
        return;
    window.setProperty(marker, true);
    for (const ShortcutTable::Entry& entry : ShortcutTable::entries()) {
        auto* action = new QAction(entry.command, &window);
        action->setShortcut(entry.chord);
        action->setShortcutContext(Qt::WindowShortcut);
        // The registry is captured by reference, so it must outlive the window's actions.
        QObject::connect(action, &QAction::triggered, &window,
                         [&tabs, command = entry.command] { run(tabs, command); });
        window.addAction(action);
    }
}

} // namespace TabShortcuts
