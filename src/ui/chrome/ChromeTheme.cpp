/*
 * Connects a callback to both of the store's theme signals, and uses that to keep a view's theme
 * copy current.
 */
#include "ui/chrome/ChromeTheme.h"

#include "core/theme/ThemeStore.h"

#include <QWidget>

void ChromeTheme::follow(ThemeStore& themes, QObject* receiver, const std::function<void()>& apply)
{
    QObject::connect(&themes, &ThemeStore::themeIDChanged, receiver, apply);
    QObject::connect(&themes, &ThemeStore::revisionChanged, receiver, apply);
}

void ChromeTheme::keep(ThemeStore& themes, QWidget* view, CyberTheme& theme)
{
    // The view as receiver ends the connections when it is destroyed, so `theme` must live as long
    // as the view. Nothing is read until the first change: the caller sets the starting value.
    follow(themes, view, [&themes, view, &theme] {
        theme = themes.theme();
        view->update();
    });
}
