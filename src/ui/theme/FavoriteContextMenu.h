#pragma once
// The right-click menu of a theme or prompt-style row: one entry that adds the row's item to the
// favourites or removes it, titled for the state at the moment of the click.
#include "core/theme/CyberTheme.h"
#include "core/theme/Favorites.h"
#include "ui/theme/MenuEntry.h"

#include <QObject>
#include <QPoint>
#include <optional>

class QMenu;
class QWidget;

class FavoriteContextMenu : public QObject {
    Q_OBJECT

public:
    // Takes over the target's context menu; owned by the target.
    FavoriteContextMenu(QWidget* target, const QString& id, Favorites::Kind kind, Favorites& favs);

    QString id() const { return m_id; }
    Favorites::Kind kind() const { return m_kind; }
    // The menu's one entry as it stands now.
    MenuEntry entry() const;
    // The theme the window around the row wears; the menu takes its colours.
    void setChrome(const CyberTheme& theme) { m_chrome = theme; }
    // The menu a right-click shows, not yet shown; the caller owns it.
    QMenu* makeMenu(QWidget* parent) const;

private:
    void popUp(const QPoint& pos);

    QWidget* m_target;
    QString m_id;
    Favorites::Kind m_kind;
    Favorites& m_favs;
    std::optional<CyberTheme> m_chrome;
};
