/*
 * Checks the table that ties each command to one chord, in both directions: from command to chord
 * or display text, and from a pressed key combination back to the command. The first test walks
 * the whole table and holds every entry to the same rules, so a new entry is covered without
 * further work. The others pin particular chords and, just as important, combinations that must
 * find no command because the shell, the running program, an input method or the terminal's own
 * copy and paste needs them. A new chord must therefore pass the rule in the helper below and stay
 * out of those lists.
 */
#include "core/app/ShortcutTable.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The chords xterm sends nothing distinct for, which Linux terminals keep for themselves: Ctrl+Shift+letter
// (the same byte as Ctrl+letter), Ctrl+PgUp/PgDown with or without Shift, Ctrl with a function key, and
// the view's own Ctrl+Shift+↑/↓. Every other chord is turned into bytes by xterm and is the program's.
bool leftToPrograms(const QKeySequence& chord)
{
    // True means that the table may use the chord. Only the first combination is examined, so the
    // caller makes sure beforehand that there is just one.
    const QKeyCombination c = chord[0];
    const Qt::KeyboardModifiers mods = c.keyboardModifiers();
    const int key = c.key();
    const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
    if (!(mods & Qt::ControlModifier))
        return false;
    // Further modifiers don't matter for function keys, so Ctrl+Alt+Shift+F1 is accepted as well
    // as Ctrl+F1.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return true;
    // Alt rules the page keys out here, and the exact comparison below then rejects them.
    if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && !(mods & Qt::AltModifier))
        return true;
    // From here on the modifiers must be exactly Ctrl+Shift; Ctrl alone or an added Alt is
    // refused.
    if (mods != cs)
        return false;
    // Qt numbers the letter keys consecutively and reports the same code with or without Shift, so
    // one range covers them.
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

TEST(ShortcutTable, EveryChordIsOneKeyHeldByOneCommand)
{
    QSet<QString> commands;
    QSet<int> chords;
    for (const ShortcutTable::Entry& entry : ShortcutTable::entries()) {
        SCOPED_TRACE(entry.command.toStdString());
        // Has to stop the test on failure, because the lines below read chord[0].
        ASSERT_EQ(entry.chord.count(), 1);
        EXPECT_FALSE(commands.contains(entry.command)) << "command listed twice";
        // toCombined() folds key and modifiers into one integer, so two entries clash only if both
        // are equal.
        EXPECT_FALSE(chords.contains(entry.chord[0].toCombined())) << "chord taken twice";
        commands.insert(entry.command);
        chords.insert(entry.chord[0].toCombined());
        EXPECT_TRUE(leftToPrograms(entry.chord)) << entry.chord.toString().toStdString();
        // The two lookups must be inverse to each other for every entry, which also requires that
        // neither commands nor chords repeat.
        EXPECT_EQ(ShortcutTable::command(entry.chord[0]), entry.command);
        EXPECT_EQ(ShortcutTable::chord(entry.command), entry.chord);
    }
}

TEST(ShortcutTable, TabChordsAndLookUps)
{
    struct Case {
        QString command;
        QString chord; // portable text; empty: none
    };
    const std::vector<Case> cases{
        {ShortcutTable::newTab, "Ctrl+Shift+T"},
        {ShortcutTable::newWindow, "Ctrl+Shift+N"},
        {ShortcutTable::closeTab, "Ctrl+Shift+W"},
        {ShortcutTable::nextTab, "Ctrl+PgDown"},
        {ShortcutTable::previousTab, "Ctrl+PgUp"},
        {"Select Tab 1", "Ctrl+F1"},
        {"Select Tab 8", "Ctrl+F8"},
        {"Select Last Tab", "Ctrl+F9"},
        {"No Such Command", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.command.toStdString());
        // The portable form doesn't change with the language of the desktop. An unknown command
        // gives an empty sequence, whose text is empty too.
        EXPECT_EQ(ShortcutTable::chord(row.command).toString(QKeySequence::PortableText), row.chord);
    }

    EXPECT_EQ(ShortcutTable::command(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier | Qt::Key_T),
              ShortcutTable::newTab)
        << "the keypad state does not matter";
    // Plain Ctrl+letter and Ctrl+digit presses, and a bare letter, must find no command, even
    // where the table has the same letter with Shift: Ctrl+Shift+T opens a tab, Ctrl+T does not.
    for (const QKeyCombination shell :
         {Qt::ControlModifier | Qt::Key_C, Qt::ControlModifier | Qt::Key_D, Qt::ControlModifier | Qt::Key_Z,
          Qt::ControlModifier | Qt::Key_R, Qt::ControlModifier | Qt::Key_T, QKeyCombination(Qt::Key_T),
          Qt::ControlModifier | Qt::Key_2, Qt::ControlModifier | Qt::Key_6, Qt::ControlModifier | Qt::Key_9})
        EXPECT_EQ(ShortcutTable::command(shell), std::nullopt) << QKeySequence(shell).toString().toStdString();
}

TEST(ShortcutTable, MovedChordsAsTheMenusShowThem)
{
    struct Case {
        QString command;
        QString text; // as the help and the menus show it
    };
    // Arrow keys are shown as symbols here, while the page keys keep their short names. The last
    // row expects empty text for a command that has no chord.
    const std::vector<Case> cases{
        {ShortcutTable::toggleWidgetDrawer, "Ctrl+Shift+B"},
        {ShortcutTable::copyLastOutput, "Ctrl+Shift+O"},
        {ShortcutTable::commandPalette, "Ctrl+Shift+P"},
        {ShortcutTable::clearTerminal, "Ctrl+Shift+K"},
        {ShortcutTable::previousPrompt, "Ctrl+Shift+↑"},
        {ShortcutTable::nextPrompt, "Ctrl+Shift+↓"},
        {ShortcutTable::mainWindow, "Ctrl+Shift+M"},
        {ShortcutTable::focusTerminal, "Ctrl+Shift+F"},
        {ShortcutTable::help, "Ctrl+Shift+I"},
        {ShortcutTable::settings, "Ctrl+Shift+S"},
        {ShortcutTable::focusedWidgetSettings, "Ctrl+Shift+J"},
        {ShortcutTable::biggerText, "Ctrl+Shift+F12"},
        {ShortcutTable::smallerText, "Ctrl+Shift+F11"},
        {ShortcutTable::focusNextPane, "Ctrl+Shift+PgDown"},
        {ShortcutTable::focusPreviousPane, "Ctrl+Shift+PgUp"},
        {ShortcutTable::focusSlot(5), "Ctrl+Shift+F5"},
        {ShortcutTable::switchSlot(1), "Ctrl+Alt+Shift+F1"},
        {ShortcutTable::nextTab, "Ctrl+PgDown"},
        {QStringLiteral("Rename Tab…"), ""},
    };
    for (const Case& row : cases)
        EXPECT_EQ(ShortcutTable::text(row.command), row.text) << row.command.toStdString();
    // Input methods take Ctrl+Shift+U (GTK's and IBus's Unicode entry): the window never sees it.
    EXPECT_EQ(ShortcutTable::command(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_U), std::nullopt);
    // The terminal's own copy and paste stay free.
    for (const QKeyCombination own :
         {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_V})
        EXPECT_EQ(ShortcutTable::command(own), std::nullopt);
}

TEST(ShortcutTable, ChordsOnSymbolsAndDigitsAreThePrograms)
{
    // Every way a keyboard reports these presses: xterm sends a byte for each (0x1f for Ctrl+_, NUL for
    // Ctrl+@, 0x1e for Ctrl+^ and Ctrl+~, GS for Ctrl+}, ESC for Ctrl+Alt+W's ESC ^W ...).
    const Qt::KeyboardModifiers c = Qt::ControlModifier, cs = Qt::ControlModifier | Qt::ShiftModifier,
                                ca = Qt::ControlModifier | Qt::AltModifier;
    // Depending on the layout, a shifted key arrives under its base code or under the symbol it
    // produces, so both forms are listed: Shift with the minus key may be reported as minus or as
    // underscore.
    const QList<QKeyCombination> pressed{
        QKeyCombination(cs, Qt::Key_Minus),
        QKeyCombination(cs, Qt::Key_Underscore),
        QKeyCombination(c, Qt::Key_Underscore),
        QKeyCombination(cs, Qt::Key_Plus),
        QKeyCombination(cs, Qt::Key_Equal),
        QKeyCombination(c, Qt::Key_Plus),
        QKeyCombination(cs, Qt::Key_Question),
        QKeyCombination(cs, Qt::Key_Slash),
        QKeyCombination(cs, Qt::Key_2),
        QKeyCombination(cs, Qt::Key_At),
        QKeyCombination(cs, Qt::Key_0),
        QKeyCombination(cs, Qt::Key_ParenRight),
        QKeyCombination(cs, Qt::Key_QuoteLeft),
        QKeyCombination(cs, Qt::Key_AsciiTilde),
        QKeyCombination(cs, Qt::Key_BracketLeft),
        QKeyCombination(cs, Qt::Key_BraceRight),
        QKeyCombination(cs, Qt::Key_Comma),
        QKeyCombination(cs | Qt::AltModifier, Qt::Key_Comma),
        QKeyCombination(cs | Qt::AltModifier, Qt::Key_1),
        QKeyCombination(ca, Qt::Key_W),
        QKeyCombination(ca, Qt::Key_C),
        QKeyCombination(ca, Qt::Key_K),
    };
    // Qt's digit key codes are consecutive, so adding 0 to 9 to the first one visits them all.
    for (int digit = 0; digit <= 9; ++digit)
        EXPECT_EQ(ShortcutTable::command(QKeyCombination(c, Qt::Key(Qt::Key_0 + digit))), std::nullopt) << digit;
    for (const QKeyCombination p : pressed)
        EXPECT_EQ(ShortcutTable::command(p), std::nullopt) << QKeySequence(p).toString().toStdString();
    // The list form must hold exactly the entry's own chord, so no command has a second, hidden
    // one that the checks above would miss.
    for (const ShortcutTable::Entry& entry : ShortcutTable::entries())
        EXPECT_EQ(ShortcutTable::chords(entry.command), QList<QKeySequence>{entry.chord})
            << entry.command.toStdString();
    EXPECT_TRUE(ShortcutTable::chords(QStringLiteral("No Such Command")).isEmpty());
}
