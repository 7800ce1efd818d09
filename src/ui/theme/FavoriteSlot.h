#pragma once
// The star at the left of a theme or prompt-style row: a glowing "✦" on a favourite, a faint one on
// a hovered row to offer marking it, nothing otherwise. The slot keeps its 16×16 size when empty so
// rows stay aligned. Clicking the star adds or removes the favourite.
#include "core/theme/CyberTheme.h"
#include "core/theme/Favorites.h"
#include "ui/kit/Keyless.h"

#include <QAbstractButton>
#include <cstdint>

class QGraphicsDropShadowEffect;
class ThemeCatalog;

class FavoriteSlot : public Keyless<QAbstractButton> {
    Q_OBJECT

public:
    // The dark chrome behind rows when the caller names no background.
    static constexpr std::uint32_t defaultBackground = 0x282828;

    // How the star looks for a state of the row.
    struct Look {
        bool shown = false;
        QColor color;
        double opacity = 0;
        // Transparent for a star that does not glow.
        QColor glowColor;
        double glowRadius = 0;
        bool operator==(const Look&) const = default;
    };
    // The mark's colour comes from the current theme so it stays readable on `background`.
    static Look look(bool favorite, bool hovering, const CyberTheme& current, std::uint32_t background);

    FavoriteSlot(const QString& id, Favorites::Kind kind, std::uint32_t background, Favorites& favs,
                 const ThemeCatalog& catalog, QWidget* parent = nullptr);

    QString id() const { return m_id; }
    Favorites::Kind kind() const { return m_kind; }
    bool hovering() const { return m_hovering; }
    // The row tells the slot whether the pointer is over it.
    void setHovering(bool hovering);
    bool isFavorite() const;
    // The look for the current state, the current theme and the slot's background.
    Look currentLook() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // An empty slot holds no button: clicks pass by.
    bool hitButton(const QPoint& pos) const override;

private:
    void refresh();

    QString m_id;
    Favorites::Kind m_kind;
    std::uint32_t m_background;
    Favorites& m_favs;
    const ThemeCatalog& m_catalog;
    bool m_hovering = false;
    QGraphicsDropShadowEffect* m_glow = nullptr;
};
