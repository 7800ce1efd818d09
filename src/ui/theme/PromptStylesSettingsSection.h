#pragma once
// The "PROMPT STYLES" section of the settings: every prompt-style choice as a row, the favourites
// first under their own caption, and a hint on how to mark one. Rows are kept per tag and only
// reordered and retitled, so a row survives the click that changes the list.
#include "core/theme/CyberTheme.h"
#include "core/theme/Favorites.h"

#include <QHash>
#include <QWidget>

class FavoritesGroupHeader;
class PromptStyleRow;
class QLabel;
class QVBoxLayout;
class ShellSetup;
class ThemeCatalog;

class PromptStylesSettingsSection : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("PROMPT STYLES");
    static inline const QString favoritesCaption = QStringLiteral("FAVORITES");
    static inline const QString allCaption = QStringLiteral("ALL STYLES");
    static QString hint();

    // `theme` is the current theme, for the colours.
    PromptStylesSettingsSection(const CyberTheme& theme, Favorites& favs, const ThemeCatalog& catalog,
                                ShellSetup& shell, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);
    // The captions and rows in the order shown.
    QList<QWidget*> items() const;
    PromptStyleRow* row(const QString& tag) const { return m_rows.value(tag); }

private:
    void rebuild();
    void rebuildLater();
    void applyColors();

    CyberTheme m_theme;
    ShellSetup& m_shell;
    Favorites& m_favs;
    const ThemeCatalog& m_catalog;
    QLabel* m_header = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_hint = nullptr;
    QHash<QString, PromptStyleRow*> m_rows;
    FavoritesGroupHeader* m_favoritesCaption = nullptr;
    FavoritesGroupHeader* m_allCaption = nullptr;
    bool m_pending = false;
};
