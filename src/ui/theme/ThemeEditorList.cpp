/*
 * Fills a column with one row per catalog theme, grouped by favourites. rebuild() compares the
 * given State with the last one shown, then empties the layout and fills it again. The layout is
 * the only record of what is on show, so items() and rows() read it back in display order. A row's
 * click passes its theme's id to m_load.
 */
#include "ui/theme/ThemeEditorList.h"

#include "core/theme/ThemeCatalog.h"
#include "ui/theme/FavoriteContextMenu.h"
#include "ui/theme/FavoritesGroupHeader.h"
#include "ui/theme/ThemeListRow.h"

#include <QVBoxLayout>

ThemeEditorList::ThemeEditorList(std::function<void(const QString& id)> load, Favorites& favs,
                                 const ThemeCatalog& catalog, QWidget* parent)
    : QWidget(parent), m_load(std::move(load)), m_favs(favs), m_catalog(catalog)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(2);
}

QList<QWidget*> ThemeEditorList::items() const
{
    QList<QWidget*> out;
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget* widget = m_column->itemAt(i)->widget())
            out << widget;
    return out;
}

QList<ThemeListRow*> ThemeEditorList::rows() const
{
    QList<ThemeListRow*> out;
    for (QWidget* widget : items())
        if (auto* row = qobject_cast<ThemeListRow*>(widget))
            out << row;
    return out;
}

void ThemeEditorList::rebuild(const State& state)
{
    // m_shown is empty before the first call, so that call builds whatever the state is.
    if (m_shown == state)
        return;
    m_shown = state;
    // The click that asked for this build may still be running in one of the old rows.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater() keeps the widget alive until the event loop runs; hidden and out of
            // the layout, it neither covers the new rows nor turns up in items().
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    const auto split =
        m_favs.grouped(m_catalog.all(), Favorites::Kind::theme, [](const CyberTheme& theme) { return theme.id; });
    if (!split.favorites.isEmpty())
        m_column->addWidget(new FavoritesGroupHeader(favoritesTitle, this));
    const auto place = [&](const CyberTheme& theme) {
        // Copied for the click handler: theme refers into split, which is gone once rebuild()
        // returns.
        const QString id = theme.id;
        auto* row = new ThemeListRow(
            theme, id == state.activeID, id == state.editingID, state.chrome.primaryColor(), [this, id] { m_load(id); },
            m_favs, m_catalog, this);
        row->contextMenu()->setChrome(state.chrome);
        m_column->addWidget(row);
    };
    for (const CyberTheme& theme : split.favorites)
        place(theme);
    if (!split.favorites.isEmpty() && !split.rest.isEmpty())
        m_column->addWidget(new FavoritesGroupHeader(allTitle, this));
    for (const CyberTheme& theme : split.rest)
        place(theme);
}
