#pragma once
// A key that types a character into whatever takes text (a letter, a digit, a sign, Space), as opposed to
// a chord (Ctrl, Alt or Meta held), a key that edits or moves (Return, Backspace, the arrows) or one that
// types nothing.
class QKeyEvent;

namespace TypedText {

bool is(const QKeyEvent& key);

} // namespace TypedText
