#include "ui/kit/TypedText.h"

#include <QKeyEvent>
#include <algorithm>

bool TypedText::is(const QKeyEvent& key)
{
    // Shift picks the character and the keypad only says where it was typed.
    if (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}
