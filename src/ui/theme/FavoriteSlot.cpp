/*
 * Draws the star of one row and toggles the row's favourite on a click. look() turns the favourite
 * state, hover, theme and background into a Look, and the tooltip, glow, painting and hit test all
 * go by it, so they agree on whether there is a star. Changes of the favourites, of the theme or
 * prompt setting and of the hover state run refresh(), which updates the tooltip and glow and asks
 * for a repaint.
 */
#include "ui/theme/FavoriteSlot.h"

#include "core/theme/FavoriteMark.h"
#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/theme/CurrentChoice.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace {

constexpr int kSlot = int(FavoriteMark::slotWidth);
constexpr qreal kGlyphPixels = 12;

} // namespace

FavoriteSlot::Look FavoriteSlot::look(bool favorite, bool hovering, const CyberTheme& current, std::uint32_t background)
{
    Look out;
    out.shown = favorite || hovering;
    if (!out.shown)
        return out;
    out.color = CyberTheme::color(FavoriteMark::color(current, background));
    // Being a favourite outranks hovering: a hovered favourite keeps full opacity and its glow,
    // and only a star shown for the hover alone is faint.
    out.opacity = favorite ? 1.0 : FavoriteMark::hoverOpacity;
    if (favorite) {
        out.glowColor =
            CyberTheme::color(FavoriteMark::color(current, background), FavoriteMark::glowOpacity(current.glow));
        out.glowRadius = FavoriteMark::glowRadius;
    } else {
        out.glowColor = Qt::transparent;
    }
    return out;
}

FavoriteSlot::FavoriteSlot(const QString& id, Favorites::Kind kind, std::uint32_t background, Favorites& favs,
                           const ThemeCatalog& catalog, QWidget* parent)
    : Keyless(parent), m_id(id), m_kind(kind), m_background(background), m_favs(favs), m_catalog(catalog)
{
    setFixedSize(kSlot, kSlot);
    // Set explicitly, because a widget without a cursor of its own shows its parent's.
    setCursor(Qt::ArrowCursor);
    // The glow spills over the row around the slot, which a painted blur inside 16×16 could not.
    m_glow = new QGraphicsDropShadowEffect(this);
    m_glow->setOffset(0, 0);
    setGraphicsEffect(m_glow);
    connect(this, &QAbstractButton::clicked, this, [this] { m_favs.toggle(m_id, m_kind); });
    connect(&m_favs, &Favorites::revisionChanged, this, &FavoriteSlot::refresh);
    connect(&m_favs.defaults(), &Defaults::changed, this, [this](const QString& key) {
        if (CurrentChoice::concerns(key))
            refresh();
    });
    // Gives the tooltip and glow their first state; it needs m_glow, so it comes after the effect
    // is made.
    refresh();
}

void FavoriteSlot::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    refresh();
}

bool FavoriteSlot::isFavorite() const
{
    return m_favs.isFavorite(m_id, m_kind);
}

FavoriteSlot::Look FavoriteSlot::currentLook() const
{
    return look(isFavorite(), m_hovering, CurrentChoice::theme(m_favs.defaults(), m_catalog), m_background);
}

QSize FavoriteSlot::sizeHint() const
{
    return {kSlot, kSlot};
}

void FavoriteSlot::refresh()
{
    const Look now = currentLook();
    // An empty slot has neither tooltip nor accessible name, in step with hitButton() refusing
    // clicks there.
    const QString title = now.shown ? FavoriteMark::toggleTitle(isFavorite()) : QString();
    setToolTip(title);
    setAccessibleName(title);
    m_glow->setColor(now.glowColor);
    m_glow->setBlurRadius(now.glowRadius);
    // A transparent shadow still costs an offscreen pass per paint.
    m_glow->setEnabled(now.glowColor.alpha() > 0 && now.glowRadius > 0);
    update();
}

void FavoriteSlot::paintEvent(QPaintEvent*)
{
    // Worked out again for each paint and not kept from refresh(), so the star is drawn from the
    // settings as they are now.
    const Look now = currentLook();
    if (!now.shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(now.opacity);
    painter.setFont(ChromeStyle::system(kGlyphPixels, QFont::Bold));
    painter.setPen(now.color);
    painter.drawText(rect(), Qt::AlignCenter, FavoriteMark::glyph.toString());
}

bool FavoriteSlot::hitButton(const QPoint& pos) const
{
    // QAbstractButton ignores a mouse press that is refused here, and Qt then offers it to the
    // parent widget.
    return currentLook().shown && rect().contains(pos);
}
