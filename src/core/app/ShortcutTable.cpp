#include "core/app/ShortcutTable.h"

#include "core/term/TabSwitch.h"

namespace ShortcutTable {

QString focusSlot(int number)
{
    return QStringLiteral("Focus Slot ") + QString::number(number);
}

QString switchSlot(int number)
{
    return QStringLiteral("Switch Slot ") + QString::number(number) + QStringLiteral("…");
}

const QList<Entry>& entries()
{
    static const QList<Entry> table = [] {
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers command = Qt::ControlModifier | Qt::ShiftModifier;
        // Shift+Command chords that meet a Command chord (or the terminal's copy) once Command has Shift.
        const Qt::KeyboardModifiers shifted = Qt::ControlModifier | Qt::AltModifier;
        const Qt::KeyboardModifiers option = command | Qt::AltModifier;
        QList<Entry> out{
            {newTab, QKeySequence(command | Qt::Key_T)},        {newWindow, QKeySequence(command | Qt::Key_N)},
            {closeTab, QKeySequence(command | Qt::Key_W)},      {nextTab, QKeySequence(ctrl | Qt::Key_PageDown)},
            {previousTab, QKeySequence(ctrl | Qt::Key_PageUp)},
        };
        const QStringList& titles = TabSwitch::menuTitles();
        for (int digit = 1; digit <= 9; ++digit)
            out.append({titles[digit - 1], QKeySequence(ctrl | Qt::Key(Qt::Key_0 + digit))});
        out.append({
            {mainWindow, QKeySequence(command | Qt::Key_0)},
            {help, QKeySequence(command | Qt::Key_Question)},
            {settings, QKeySequence(command | Qt::Key_Comma)},
            {quit, QKeySequence(command | Qt::Key_Q)},
            {toggleWidgetDrawer, QKeySequence(shifted | Qt::Key_W)},
            {switchFocusedWidget, QKeySequence(command | Qt::Key_E)},
            {focusedWidgetSettings, QKeySequence(option | Qt::Key_Comma)},
            {commandPalette, QKeySequence(shifted | Qt::Key_K)},
            {hackPanic, QKeySequence(command | Qt::Key_H)},
            {toggleDrawer, QKeySequence(command | Qt::Key_D)},
            {focusTerminal, QKeySequence(command | Qt::Key_QuoteLeft)},
            {focusNextPane, QKeySequence(command | Qt::Key_BracketRight)},
            {focusPreviousPane, QKeySequence(command | Qt::Key_BracketLeft)},
        });
        for (int n = 1; n <= 5; ++n)
            out.append({focusSlot(n), QKeySequence(command | Qt::Key(Qt::Key_0 + n))});
        for (int n = 1; n <= 5; ++n)
            out.append({switchSlot(n), QKeySequence(option | Qt::Key(Qt::Key_0 + n))});
        out.append({
            {previousPrompt, QKeySequence(command | Qt::Key_Up)},
            {nextPrompt, QKeySequence(command | Qt::Key_Down)},
            {copyLastOutput, QKeySequence(shifted | Qt::Key_C)},
            {restartShell, QKeySequence(command | Qt::Key_R)},
            {sessionLogging, QKeySequence(command | Qt::Key_L)},
            {clearTerminal, QKeySequence(command | Qt::Key_K)},
            {biggerText, QKeySequence(command | Qt::Key_Plus)},
            {smallerText, QKeySequence(command | Qt::Key_Minus)},
            {toggleGlow, QKeySequence(command | Qt::Key_G)},
        });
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

QString text(const QString& command)
{
    QString out = chord(command).toString(QKeySequence::PortableText);
    if (out.endsWith(QLatin1String("+Up")))
        out.replace(out.size() - 2, 2, QStringLiteral("↑"));
    else if (out.endsWith(QLatin1String("+Down")))
        out.replace(out.size() - 4, 4, QStringLiteral("↓"));
    return out;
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
