#pragma once
// The theme editor's list of every theme, favourites first under "FAVORITES" and the rest under "ALL
// THEMES" (no headers without favourites, no second header when every theme is one). A click on a
// row loads that theme into the editor. The list is built again whenever what it shows changes.
#include "core/theme/CyberTheme.h"
#include "core/theme/Favorites.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class ThemeCatalog;
class ThemeListRow;

class ThemeEditorList : public QWidget {
    Q_OBJECT

public:
    static inline const QString favoritesTitle = QStringLiteral("FAVORITES");
    static inline const QString allTitle = QStringLiteral("ALL THEMES");

    // What one build shows; a build with the same state changes nothing.
    struct State {
        QString activeID;
        QString editingID;
        // The theme the editor window wears: the rows' marks and menus take its colours.
        CyberTheme chrome;
        qint64 libraryRevision = 0;
        qint64 favoritesRevision = 0;
        int storeRevision = 0;
        bool operator==(const State&) const = default;
    };

    ThemeEditorList(std::function<void(const QString& id)> load, Favorites& favs, const ThemeCatalog& catalog,
                    QWidget* parent = nullptr);

    void rebuild(const State& state);
    // Rows and headers, top to bottom.
    QList<QWidget*> items() const;
    QList<ThemeListRow*> rows() const;

private:
    std::function<void(const QString&)> m_load;
    Favorites& m_favs;
    const ThemeCatalog& m_catalog;
    QVBoxLayout* m_column = nullptr;
    std::optional<State> m_shown;
};
