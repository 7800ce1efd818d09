#pragma once
// "Check for Updates…" of the application menu: runs the user-initiated check, and is disabled while
// the updater cannot start one.
#include <QAction>

class ThemeStore;
class UpdaterCenter;

class CheckForUpdatesMenuItem : public QAction {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Check for Updates…");

    // With `themes`, the result window wears the current theme.
    explicit CheckForUpdatesMenuItem(UpdaterCenter& updater, QObject* parent = nullptr,
                                     const ThemeStore* themes = nullptr);
};
