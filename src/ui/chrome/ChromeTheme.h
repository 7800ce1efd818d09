#pragma once
// The window chrome follows the current theme: a new theme id, or the same id after the library
// reloaded (the store's revision), both mean "read the theme again".
#include <QObject>
#include <functional>

class QWidget;
class ThemeStore;
struct CyberTheme;

namespace ChromeTheme {

// Runs `apply` in `receiver`'s context on every change of the theme the store names.
void follow(ThemeStore& themes, QObject* receiver, const std::function<void()>& apply);
// Keeps `theme` (a member of `view`) the store's theme and redraws the view on every change.
void keep(ThemeStore& themes, QWidget* view, CyberTheme& theme);

} // namespace ChromeTheme
