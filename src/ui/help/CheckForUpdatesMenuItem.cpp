/*
 * A menu action that is enabled while the updater's canCheck is true, and whose trigger passes the
 * updater, a window and a theme to UpdateAlert::checkNow.
 */
#include "ui/help/CheckForUpdatesMenuItem.h"

#include "core/app/UpdaterCenter.h"
#include "core/theme/ThemeStore.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/help/UpdateAlert.h"

#include <optional>

CheckForUpdatesMenuItem::CheckForUpdatesMenuItem(UpdaterCenter& updater, const ActiveWindow& activeWindow,
                                                 QObject* parent, const ThemeStore* themes)
    : QAction(title, parent)
{
    setMenuRole(QAction::ApplicationSpecificRole);
    setEnabled(updater.canCheck());
    connect(&updater, &UpdaterCenter::canCheckChanged, this, [this, &updater] { setEnabled(updater.canCheck()); });
    connect(this, &QAction::triggered, &updater, [&updater, &activeWindow, themes] {
        // Window and theme are looked up at each trigger, so a later theme or key window counts.
        const std::optional<CyberTheme> theme = themes ? std::optional(themes->theme()) : std::nullopt;
        UpdateAlert::checkNow(updater, activeWindow.window(), theme ? &*theme : nullptr);
    });
}
