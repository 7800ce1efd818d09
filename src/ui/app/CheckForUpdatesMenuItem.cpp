/*
 * A menu action that starts an update check over the active window and follows the updater's
 * readiness.
 */
#include "ui/app/CheckForUpdatesMenuItem.h"

#include "core/app/UpdaterCenter.h"
#include "ui/app/UpdateAlert.h"

#include <QApplication>

CheckForUpdatesMenuItem::CheckForUpdatesMenuItem(UpdaterCenter& updater, QObject* parent) : QAction(title, parent)
{
    setMenuRole(QAction::ApplicationSpecificRole);
    // The signal below tells of later changes, so the starting state is read here.
    setEnabled(updater.canCheck());
    connect(&updater, &UpdaterCenter::canCheckChanged, this, [this, &updater] { setEnabled(updater.canCheck()); });
    connect(this, &QAction::triggered, &updater,
            [&updater] { UpdateAlert::checkNow(updater, QApplication::activeWindow()); });
}
