#include "core/app/ShortcutTable.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Chords whose Ctrl+key is a control character a shell or a full-screen program reads.
bool takesAShellKey(const QKeySequence& chord)
{
    const QKeyCombination c = chord[0];
    const Qt::KeyboardModifiers mods = c.keyboardModifiers();
    if (!(mods & Qt::ControlModifier))
        return true; // without Ctrl the key is typed text or a terminal key
    if (mods & Qt::ShiftModifier || mods & Qt::AltModifier)
        return false;
    const int key = c.key();
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const bool symbol = key == Qt::Key_BracketLeft || key == Qt::Key_Backslash || key == Qt::Key_BracketRight ||
                        key == Qt::Key_At || key == Qt::Key_AsciiCircum || key == Qt::Key_Underscore ||
                        key == Qt::Key_Slash || key == Qt::Key_Question || key == Qt::Key_Space;
    return letter || symbol;
}

} // namespace

TEST(ShortcutTable, EveryChordIsOneKeyHeldByOneCommand)
{
    QSet<QString> commands;
    QSet<int> chords;
    for (const ShortcutTable::Entry& entry : ShortcutTable::entries()) {
        SCOPED_TRACE(entry.command.toStdString());
        ASSERT_EQ(entry.chord.count(), 1);
        EXPECT_FALSE(commands.contains(entry.command)) << "command listed twice";
        EXPECT_FALSE(chords.contains(entry.chord[0].toCombined())) << "chord taken twice";
        commands.insert(entry.command);
        chords.insert(entry.chord[0].toCombined());
        EXPECT_FALSE(takesAShellKey(entry.chord)) << entry.chord.toString().toStdString();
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
        {"Select Tab 1", "Ctrl+1"},
        {"Select Tab 8", "Ctrl+8"},
        {"Select Last Tab", "Ctrl+9"},
        {"No Such Command", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.command.toStdString());
        EXPECT_EQ(ShortcutTable::chord(row.command).toString(QKeySequence::PortableText), row.chord);
    }

    EXPECT_EQ(ShortcutTable::command(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier | Qt::Key_T),
              ShortcutTable::newTab)
        << "the keypad state does not matter";
    for (const QKeyCombination shell :
         {Qt::ControlModifier | Qt::Key_C, Qt::ControlModifier | Qt::Key_D, Qt::ControlModifier | Qt::Key_Z,
          Qt::ControlModifier | Qt::Key_R, Qt::ControlModifier | Qt::Key_T, QKeyCombination(Qt::Key_T)})
        EXPECT_EQ(ShortcutTable::command(shell), std::nullopt) << QKeySequence(shell).toString().toStdString();
}

TEST(ShortcutTable, MenuChordsSettleTheirCollisionsWithCtrlAlt)
{
    struct Case {
        QString command;
        QString text; // as the help and the menus show it
    };
    const std::vector<Case> cases{
        {ShortcutTable::toggleWidgetDrawer, "Ctrl+Alt+W"}, // Ctrl+Shift+W closes the tab
        {ShortcutTable::copyLastOutput, "Ctrl+Alt+C"},     // Ctrl+Shift+C copies the selection
        {ShortcutTable::commandPalette, "Ctrl+Alt+K"},     // Ctrl+Shift+K clears
        {ShortcutTable::clearTerminal, "Ctrl+Shift+K"},
        {ShortcutTable::previousPrompt, "Ctrl+Shift+↑"},
        {ShortcutTable::nextPrompt, "Ctrl+Shift+↓"},
        {ShortcutTable::mainWindow, "Ctrl+Shift+0"},
        {ShortcutTable::biggerText, "Ctrl+Shift++"},
        {ShortcutTable::focusSlot(5), "Ctrl+Shift+5"},
        {ShortcutTable::switchSlot(1), "Ctrl+Alt+Shift+1"},
        {ShortcutTable::nextTab, "Ctrl+PgDown"},
        {QStringLiteral("Rename Tab…"), ""},
    };
    for (const Case& row : cases)
        EXPECT_EQ(ShortcutTable::text(row.command), row.text) << row.command.toStdString();
    // The terminal's own copy and paste stay free.
    for (const QKeyCombination own :
         {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_V})
        EXPECT_EQ(ShortcutTable::command(own), std::nullopt);
}

TEST(ShortcutTable, ChordsOnShiftedSymbolsMatchEveryWayTheKeyboardReportsThem)
{
    struct Case {
        QString command;
        QList<QKeyCombination> pressed; // as keyboards and layouts report the same keys
    };
    const Qt::KeyboardModifiers cs = Qt::ControlModifier | Qt::ShiftModifier;
    const std::vector<Case> cases{
        {ShortcutTable::biggerText,
         {QKeyCombination(cs, Qt::Key_Plus), QKeyCombination(cs, Qt::Key_Equal),
          QKeyCombination(Qt::ControlModifier, Qt::Key_Plus)}},
        {ShortcutTable::help,
         {QKeyCombination(cs, Qt::Key_Question), QKeyCombination(cs, Qt::Key_Slash),
          QKeyCombination(Qt::ControlModifier, Qt::Key_Question)}},
        {ShortcutTable::smallerText, {QKeyCombination(cs, Qt::Key_Minus)}},
    };
    for (const Case& c : cases) {
        const QList<QKeySequence> chords = ShortcutTable::chords(c.command);
        // The shortcuts hold the chord and the symbol without Shift, never both spellings of one press.
        ASSERT_EQ(chords.size(), std::min<qsizetype>(2, c.pressed.size())) << c.command.toStdString();
        EXPECT_EQ(chords.first(), ShortcutTable::chord(c.command));
        if (c.pressed.size() > 1) {
            EXPECT_EQ(chords.last(), QKeySequence(c.pressed.last()));
        }
        for (const QKeyCombination pressed : c.pressed)
            EXPECT_EQ(ShortcutTable::command(pressed), c.command) << c.command.toStdString();
    }
    // A plain Ctrl+/ or Ctrl+= stays the shell's.
    EXPECT_EQ(ShortcutTable::command(QKeyCombination(Qt::ControlModifier, Qt::Key_Slash)), std::nullopt);
    EXPECT_EQ(ShortcutTable::command(QKeyCombination(Qt::ControlModifier, Qt::Key_Equal)), std::nullopt);
    EXPECT_TRUE(ShortcutTable::chords(QStringLiteral("No Such Command")).isEmpty());
}
