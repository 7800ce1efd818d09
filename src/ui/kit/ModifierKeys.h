#pragma once
// Keys that type nothing by themselves (Shift, Ctrl, the locks): a press of one alone is no typing yet,
// only the key it goes with is.
namespace ModifierKeys {

// `key` (a Qt::Key) is a modifier or a lock, or one the keyboard map does not name.
bool alone(int key);

} // namespace ModifierKeys
