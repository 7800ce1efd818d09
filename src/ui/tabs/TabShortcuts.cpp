#include "ui/tabs/TabShortcuts.h"

#include "core/app/ShortcutTable.h"
#include "core/term/TabSwitch.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace TabShortcuts {

namespace {

QString actionName(const QString& command)
{
    return QStringLiteral("tab-shortcut:") + command;
}

// A window's shortcuts fire only while it is the active window. A chord typed just after a new tab
// window was asked for (one with a GL surface takes a while to come up) can reach the window that is
// being hidden, or the new one before it is active: it arrives as a plain key press, and runs here.
class ChordCatcher : public QObject {
public:
    ChordCatcher(TabCenter& tabs, QObject* parent) : QObject(parent), m_tabs(tabs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const std::optional<QString> command = ShortcutTable::command(key->keyCombination());
        if (!command || !isTabCommand(*command))
            return false;
        run(m_tabs, *command);
        return true;
    }

private:
    TabCenter& m_tabs;
};

} // namespace

bool run(TabCenter& tabs, const QString& command)
{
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

bool isTabCommand(const QString& command)
{
    return command == ShortcutTable::newTab || command == ShortcutTable::newWindow ||
           command == ShortcutTable::closeTab || command == ShortcutTable::nextTab ||
           command == ShortcutTable::previousTab || TabSwitch::menuTitles().contains(command);
}

void install(QWidget& window, TabCenter& tabs)
{
    static const char* const marker = "quortermTabShortcuts";
    if (window.property(marker).toBool())
        return;
    window.setProperty(marker, true);
    for (const ShortcutTable::Entry& entry : ShortcutTable::entries()) {
        if (!isTabCommand(entry.command))
            continue;
        auto* action = new QAction(entry.command, &window);
        action->setObjectName(actionName(entry.command));
        action->setShortcut(entry.chord);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, &window,
                         [&tabs, command = entry.command] { run(tabs, command); });
        window.addAction(action);
    }
    window.installEventFilter(new ChordCatcher(tabs, &window));
}

QAction* action(const QWidget& window, const QString& command)
{
    for (QAction* candidate : window.actions())
        if (candidate->objectName() == actionName(command))
            return candidate;
    return nullptr;
}

} // namespace TabShortcuts
