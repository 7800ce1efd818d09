#pragma once
// The entries of the theme menu: every built-in and user theme to make current (favourites first,
// the current one ticked, edited built-ins marked), the theme files that failed to load, and the
// theme file actions. The menu bar's "Theme" menu and the status bar's theme menu are both filled
// from entries() through bind(); nothing is kept between builds.
#include "core/theme/CyberTheme.h"
#include "core/theme/Favorites.h"
#include "core/theme/ThemeActions.h"
#include "ui/theme/MenuEntry.h"

#include <QObject>
#include <functional>

class EntryMenu;
class QMenu;
class ThemeStore;

class ThemeMenuItems : public QObject {
    Q_OBJECT

public:
    // Action ids of the fixed entries; a theme entry is themePrefix + its id, an error entry
    // errorPrefix + its file key.
    static inline const QString themePrefix = QStringLiteral("theme:");
    static inline const QString errorPrefix = QStringLiteral("theme-error:");
    static inline const QString editorAction = QStringLiteral("theme-editor");
    static inline const QString importAction = QStringLiteral("import-theme");
    static inline const QString newAction = QStringLiteral("new-theme-from-current");
    static inline const QString exportAction = QStringLiteral("export-current-theme");
    static inline const QString folderAction = QStringLiteral("open-themes-folder");
    static inline const QString restoreAction = QStringLiteral("restore-default-theme");
    static inline const QString restoreAllAction = QStringLiteral("restore-all-built-in-themes");

    // `env.library` is the library whose reloads and errors the menu shows; `env` is kept by reference
    // (a ThemeActionContext that outlives the menu). `openEditor` opens (or raises) the theme editor
    // window; without it the entry does nothing.
    ThemeMenuItems(ThemeStore& themes, const ThemeActions::Env& env, std::function<void()> openEditor, Favorites& favs,
                   QObject* parent = nullptr);

    QList<MenuEntry> entries() const;
    // One theme's entry; `favorite` only for entries of the Favorites section.
    MenuEntry item(const CyberTheme& theme, bool favorite) const;
    // The error submenu's title and entries, sorted by file key.
    static QString errorsTitle(qsizetype count);
    static QString errorItemTitle(const QString& key, const QString& problem);

    // Runs the entry with that action id; unknown ids do nothing.
    void trigger(const QString& actionID);

    // Keeps the menu filled from entries(); the returned object belongs to the menu.
    EntryMenu* bind(QMenu* menu);

signals:
    // The current theme, the library or the favourites changed: entries() would differ.
    void changed();

private:
    ThemeStore& m_themes;
    const ThemeActions::Env& m_env;
    std::function<void()> m_openEditor;
    Favorites& m_favs;
};
