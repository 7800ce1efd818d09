/*
 * Builds key press events by hand and checks whether TypedText::is takes each for typing. Every
 * row fixes the key, the modifiers and the text together, so the table can hold combinations in
 * which one of them alone would give the wrong answer. No window or event loop takes part.
 */
#include "ui/kit/TypedText.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool typed;
};

} // namespace

// Characters typed, with Shift or on the keypad too, are typing; chords, editing keys and keys that
// type nothing are not.
TEST(TypedText, OnlyAPrintableCharacterWithoutAChordIsTyping)
{
    // Text alone does not decide: Alt+x and Meta+x carry a printable "x" and are ruled out by the
    // modifier, while Return, Backspace, Escape and Tab carry a control character with no modifier
    // at all. Shift and the keypad flag must not count as chords, and the arrow, F2 and Shift
    // alone have empty text.
    const Case cases[] = {
        {"a letter", Qt::Key_E, Qt::NoModifier, QStringLiteral("e"), true},
        {"a capital", Qt::Key_E, Qt::ShiftModifier, QStringLiteral("E"), true},
        {"a sign with Shift", Qt::Key_Greater, Qt::ShiftModifier, QStringLiteral(">"), true},
        {"Space", Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true},
        {"a keypad digit", Qt::Key_2, Qt::KeypadModifier, QStringLiteral("2"), true},
        {"a letter beyond ASCII", Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"), true},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"), false},
        {"Ctrl+Shift+P", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x10"), false},
        {"Alt+x", Qt::Key_X, Qt::AltModifier, QStringLiteral("x"), false},
        {"Meta+x", Qt::Key_X, Qt::MetaModifier, QStringLiteral("x"), false},
        {"Return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), false},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), false},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), false},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), false},
        {"an arrow", Qt::Key_Left, Qt::NoModifier, QString(), false},
        {"F2", Qt::Key_F2, Qt::NoModifier, QString(), false},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, QString(), false},
    };
    for (const Case& c : cases) {
        const QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(TypedText::is(key), c.typed) << c.name;
    }
}
