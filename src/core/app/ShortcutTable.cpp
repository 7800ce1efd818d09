#include "core/app/ShortcutTable.h"

#include "core/term/TabSwitch.h"

namespace ShortcutTable {

const QList<Entry>& entries()
{
    static const QList<Entry> table = [] {
        const Qt::KeyboardModifiers command = Qt::ControlModifier | Qt::ShiftModifier;
        QList<Entry> out{
            {newTab, QKeySequence(command | Qt::Key_T)},
            {newWindow, QKeySequence(command | Qt::Key_N)},
            {closeTab, QKeySequence(command | Qt::Key_W)},
            {nextTab, QKeySequence(Qt::ControlModifier | Qt::Key_PageDown)},
            {previousTab, QKeySequence(Qt::ControlModifier | Qt::Key_PageUp)},
        };
        const QStringList& titles = TabSwitch::menuTitles();
        for (int digit = 1; digit <= 9; ++digit)
            out.append({titles[digit - 1], QKeySequence(Qt::ControlModifier | Qt::Key(Qt::Key_0 + digit))});
        return out;
    }();
    return table;
}

QKeySequence chord(const QString& command)
{
    for (const Entry& entry : entries())
        if (entry.command == command)
            return entry.chord;
    return {};
}

std::optional<QString> command(QKeyCombination pressed)
{
    const QKeyCombination plain(pressed.keyboardModifiers() & ~Qt::KeypadModifier, pressed.key());
    for (const Entry& entry : entries())
        if (entry.chord.count() == 1 && entry.chord[0] == plain)
            return entry.command;
    return std::nullopt;
}

} // namespace ShortcutTable
