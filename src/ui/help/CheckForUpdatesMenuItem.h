#pragma once
// "Check for Updates…" of the application menu: runs the user-initiated check, and is disabled while
// the updater cannot start one.
#include <QAction>

class ActiveWindow;
class ThemeStore;
class UpdaterCenter;

class CheckForUpdatesMenuItem : public QAction {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Check for Updates…");

    // The result window stands over the key window (`activeWindow` outlives the item); with `themes`,
    // it wears the current theme.
    CheckForUpdatesMenuItem(UpdaterCenter& updater, const ActiveWindow& activeWindow, QObject* parent = nullptr,
                            const ThemeStore* themes = nullptr);
};
