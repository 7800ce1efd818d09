#pragma once
// One row of the settings' prompt-style list: the favourite star, the style's title, and a check
// mark on the current choice. Clicking the row chooses the style (nothing happens when it is the
// current one already); right-clicking offers to add or remove the favourite.
#include "core/theme/Favorites.h"

#include <QColor>
#include <QWidget>

class QAbstractButton;
class FavoriteSlot;
class ThemeCatalog;
class FavoriteContextMenu;
class ShellSetup;

class PromptStyleRow : public QWidget {
    Q_OBJECT

public:
    static inline const QString checkMark = QStringLiteral("\u2713");
    // The chrome behind the rows, for the star's colour.
    static constexpr std::uint32_t background = 0x282828;

    // `accent` colours the current choice (the section passes the theme's primary colour).
    // Choosing the row sets the prompt style through `shell`.
    PromptStyleRow(const QString& tag, const QString& title, const QColor& accent, Favorites& favs,
                   const ThemeCatalog& catalog, ShellSetup& shell, QWidget* parent = nullptr);

    QString tag() const { return m_tag; }
    QString title() const { return m_title; }
    // The "keep" and "auto" titles follow the theme and the user's zsh files.
    void setTitle(const QString& title);
    QColor accent() const { return m_accent; }
    void setAccent(const QColor& accent);
    // The stored choice, made canonical, is this row's tag.
    bool isSelected() const;
    bool isHovered() const { return m_hover; }

    FavoriteSlot* favoriteSlot() const { return m_slot; }
    QAbstractButton* rowButton() const { return m_button; }
    FavoriteContextMenu* contextMenu() const { return m_contextMenu; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();

    ShellSetup& m_shell;
    Favorites& m_favs;
    const ThemeCatalog& m_catalog;
    QString m_tag;
    QString m_title;
    QColor m_accent;
    bool m_hover = false;
    FavoriteSlot* m_slot = nullptr;
    QAbstractButton* m_button = nullptr;
    FavoriteContextMenu* m_contextMenu = nullptr;
};
