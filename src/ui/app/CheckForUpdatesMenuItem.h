#pragma once
// "Check for Updates…" of the application menu: runs the user-initiated check, and is disabled while
// the updater cannot start one.
#include <QAction>

class UpdaterCenter;

class CheckForUpdatesMenuItem : public QAction {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Check for Updates…");

    explicit CheckForUpdatesMenuItem(UpdaterCenter& updater, QObject* parent = nullptr);
};
