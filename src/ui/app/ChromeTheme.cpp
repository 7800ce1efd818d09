/*
 * Ties both store signals to one callback; the connections end when the store or the receiver is
 * destroyed.
 */
#include "ui/app/ChromeTheme.h"

#include "core/theme/ThemeStore.h"

void ChromeTheme::follow(ThemeStore& themes, QObject* receiver, const std::function<void()>& apply)
{
    QObject::connect(&themes, &ThemeStore::themeIDChanged, receiver, apply);
    QObject::connect(&themes, &ThemeStore::revisionChanged, receiver, apply);
}
