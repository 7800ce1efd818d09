#include "core/app/ShortcutTable.h"

#include "core/term/TabSwitch.h"

#include <QHash>

namespace ShortcutTable {

QString focusSlot(int number)
{
    return QStringLiteral("Focus Slot ") + QString::number(number);
}

QString switchSlot(int number)
{
    return QStringLiteral("Switch Slot ") + QString::number(number) + QStringLiteral("…");
}

namespace {

// The other platform's digit chords take the function key in the digit's place: xterm sends a byte for
// every Ctrl+digit and Ctrl+Shift+digit.
Qt::Key functionKey(int n)
{
    return Qt::Key(Qt::Key_F1 + (n - 1));
}

} // namespace

const QList<Entry>& entries()
{
    static const QList<Entry> table = [] {
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers command = Qt::ControlModifier | Qt::ShiftModifier;
        const Qt::KeyboardModifiers option = command | Qt::AltModifier;
        QList<Entry> out{
            {newTab, QKeySequence(command | Qt::Key_T)},        {newWindow, QKeySequence(command | Qt::Key_N)},
            {closeTab, QKeySequence(command | Qt::Key_W)},      {nextTab, QKeySequence(ctrl | Qt::Key_PageDown)},
            {previousTab, QKeySequence(ctrl | Qt::Key_PageUp)},
        };
        const QStringList& titles = TabSwitch::menuTitles();
        for (int n = 1; n <= 9; ++n)
            out.append({titles[n - 1], QKeySequence(ctrl | functionKey(n))});
        out.append({
            {mainWindow, QKeySequence(command | Qt::Key_M)},
            {help, QKeySequence(command | Qt::Key_I)},
            // Not Ctrl+Shift+U: GTK's and IBus's input methods take it to type a character by its code.
            {settings, QKeySequence(command | Qt::Key_S)},
            {quit, QKeySequence(command | Qt::Key_Q)},
            {toggleWidgetDrawer, QKeySequence(command | Qt::Key_B)},
            {switchFocusedWidget, QKeySequence(command | Qt::Key_E)},
            {focusedWidgetSettings, QKeySequence(command | Qt::Key_J)},
            {commandPalette, QKeySequence(command | Qt::Key_P)},
            {hackPanic, QKeySequence(command | Qt::Key_H)},
            {toggleDrawer, QKeySequence(command | Qt::Key_D)},
            {focusTerminal, QKeySequence(command | Qt::Key_F)},
            {focusNextPane, QKeySequence(command | Qt::Key_PageDown)},
            {focusPreviousPane, QKeySequence(command | Qt::Key_PageUp)},
        });
        for (int n = 1; n <= 5; ++n)
            out.append({focusSlot(n), QKeySequence(command | functionKey(n))});
        for (int n = 1; n <= 5; ++n)
            out.append({switchSlot(n), QKeySequence(option | functionKey(n))});
        out.append({
            {previousPrompt, QKeySequence(command | Qt::Key_Up)},
            {nextPrompt, QKeySequence(command | Qt::Key_Down)},
            {copyLastOutput, QKeySequence(command | Qt::Key_O)},
            {restartShell, QKeySequence(command | Qt::Key_R)},
            {sessionLogging, QKeySequence(command | Qt::Key_L)},
            {clearTerminal, QKeySequence(command | Qt::Key_K)},
            {biggerText, QKeySequence(command | Qt::Key_F12)},
            {smallerText, QKeySequence(command | Qt::Key_F11)},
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

namespace {

// Symbols typed with Shift on a US keyboard, with the key they are on.
std::optional<Qt::Key> unshifted(Qt::Key symbol)
{
    static const QHash<int, Qt::Key> keys{
        {Qt::Key_Plus, Qt::Key_Equal},
        {Qt::Key_Question, Qt::Key_Slash},
        {Qt::Key_Underscore, Qt::Key_Minus},
        {Qt::Key_BraceLeft, Qt::Key_BracketLeft},
        {Qt::Key_BraceRight, Qt::Key_BracketRight},
        {Qt::Key_Bar, Qt::Key_Backslash},
        {Qt::Key_Colon, Qt::Key_Semicolon},
        {Qt::Key_QuoteDbl, Qt::Key_Apostrophe},
        {Qt::Key_Less, Qt::Key_Comma},
        {Qt::Key_Greater, Qt::Key_Period},
        {Qt::Key_AsciiTilde, Qt::Key_QuoteLeft},
    };
    const auto at = keys.constFind(int(symbol));
    if (at == keys.constEnd())
        return std::nullopt;
    return *at;
}

// The chord, then the symbol with the Shift taken up by it: how the toolkit's shortcut matching sees the
// keys (it never offers the symbol together with Shift). With `pressed`, also the unshifted key with
// Shift, as a key event may carry it; a shortcut must not hold that one too, or one press would match
// the same command twice and count as ambiguous.
QList<QKeyCombination> variants(QKeyCombination chord, bool pressed)
{
    QList<QKeyCombination> out{chord};
    const Qt::KeyboardModifiers mods = chord.keyboardModifiers();
    if (const std::optional<Qt::Key> base = unshifted(chord.key()); base && (mods & Qt::ShiftModifier)) {
        out.append(QKeyCombination(mods & ~Qt::ShiftModifier, chord.key()));
        if (pressed)
            out.append(QKeyCombination(mods, *base));
    }
    return out;
}

} // namespace

QList<QKeySequence> chords(const QString& command)
{
    const QKeySequence main = chord(command);
    if (main.count() != 1)
        return main.isEmpty() ? QList<QKeySequence>{} : QList<QKeySequence>{main};
    QList<QKeySequence> out;
    for (const QKeyCombination variant : variants(main[0], false))
        out.append(QKeySequence(variant));
    return out;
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
        if (entry.chord.count() == 1 && variants(entry.chord[0], true).contains(plain))
            return entry.command;
    return std::nullopt;
}

} // namespace ShortcutTable
