#pragma once
// One clickable row of an on-screen theme list (the theme editor's list, the settings' theme
// section): the favourite star, four colour swatches of the theme, its name, and marks for an edited
// built-in, the theme open in the editor and the current theme. The list that owns the rows builds
// them again from its models; a row keeps nothing but whether the pointer is over it. A click can
// change the list's models, so a list replacing its rows in answer deletes the old ones later.
#include "core/theme/CyberTheme.h"
#include "core/theme/Favorites.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QAbstractButton;
class FavoriteSlot;
class ThemeCatalog;
class FavoriteContextMenu;

class ThemeListRow : public QWidget {
    Q_OBJECT

public:
    static inline const QString modifiedMark = QStringLiteral("\u25CF modified");
    static inline const QString editingMark = QStringLiteral("editing");
    static inline const QString activeBadge = QStringLiteral("\u2713 ACTIVE");

    // What the row shows for a state; the modified mark does not depend on the flags.
    struct Look {
        bool boldName = false;
        QColor nameColor;
        bool modified = false;
        bool editing = false;
        bool activeBadge = false;
        QColor fill;
        QColor outline;
        qreal outlineWidth = 1;
        bool operator==(const Look&) const = default;
    };
    // `catalog` tells whether a built-in is edited.
    static Look look(const ThemeCatalog& catalog, const CyberTheme& th, bool active, bool editing, const QColor& accent,
                     const QPalette& palette);

    // What the label shows after the swatches in `room` pixels: the name (elided once no mark is left)
    // and the marks that fit beside it whole.
    struct Shown {
        QString name;
        QString modifiedMark; // the mark or nothing
        bool editing = false;
    };
    static Shown shownFor(const CyberTheme& th, const Look& look, qreal room);

    // `accent` colours the active marks (callers pass the current theme's primary colour); `action`
    // runs when the row is clicked.
    ThemeListRow(const CyberTheme& th, bool active, bool editing, const QColor& accent, std::function<void()> action,
                 Favorites& favs, const ThemeCatalog& catalog, QWidget* parent = nullptr);

    const CyberTheme& theme() const { return m_th; }
    bool isActive() const { return m_active; }
    bool isEditing() const { return m_editing; }
    QColor accent() const { return m_accent; }
    bool isHovered() const { return m_hover; }
    Look currentLook() const;

    FavoriteSlot* favoriteSlot() const { return m_slot; }
    QAbstractButton* rowButton() const { return m_button; }
    FavoriteContextMenu* contextMenu() const { return m_contextMenu; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHover(bool hover);

    const ThemeCatalog& m_catalog;
    CyberTheme m_th;
    bool m_active;
    bool m_editing;
    QColor m_accent;
    std::function<void()> m_action;
    bool m_hover = false;
    FavoriteSlot* m_slot = nullptr;
    QAbstractButton* m_button = nullptr;
    FavoriteContextMenu* m_contextMenu = nullptr;
};
