#pragma once
// The window chrome follows the current theme: a new theme id, or the same id after the library
// reloaded (the store's revision), both mean "read the theme again".
#include <QObject>
#include <functional>

class ThemeStore;

namespace ChromeTheme {

// Runs `apply` in `receiver`'s context on every change of the theme the store names.
void follow(ThemeStore& themes, QObject* receiver, const std::function<void()>& apply);

} // namespace ChromeTheme
