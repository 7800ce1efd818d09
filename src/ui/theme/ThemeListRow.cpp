/*
 * Draws one theme row as a favourite slot beside a custom-painted button, and decides which marks
 * fit. look() turns the theme and its flags into colours and marks, shownFor() fits those into a
 * width, and RowButton measures and paints the result. The button holds no state of its own for
 * this: it asks the row for currentLook() at each measure and paint. sizeHint(), shownFor() and
 * paintEvent() add up the same constants and fonts, so a change to the layout has to be made in
 * all three.
 */
#include "ui/theme/ThemeListRow.h"

#include "core/theme/ThemeCatalog.h"
#include "core/theme/ThemeName.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/Keyless.h"
#include "ui/theme/FavoriteContextMenu.h"
#include "ui/theme/FavoriteSlot.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// The label's layout, left to right:
//   ┌──────────────────────────────────────────────────────────────────┐
//   │ [▮▮▮▮]  Name  ● modified  editing  <flexible ≥ 4>  [✓ ACTIVE] │
//   └──────────────────────────────────────────────────────────────────┘
constexpr qreal kInsetX = 6;
constexpr qreal kInsetY = 3;
constexpr qreal kSpacing = 8;
constexpr qreal kMinSpacer = 4;
constexpr qreal kSwatchW = 7;
constexpr qreal kSwatchH = 12;
constexpr qreal kSwatchGap = 2;
constexpr qreal kStripInset = 2;
// Four swatches, three gaps and two insets: 28 + 6 + 4 = 38 wide, and 12 + 4 = 16 high below.
constexpr qreal kStripW = 4 * kSwatchW + 3 * kSwatchGap + 2 * kStripInset;
constexpr qreal kStripH = kSwatchH + 2 * kStripInset;
constexpr qreal kBadgeInsetX = 5;
constexpr qreal kBadgeInsetY = 1;

QFont nameFont(bool bold)
{
    return ChromeStyle::mono(12, bold ? QFont::Bold : QFont::Normal);
}

QFont markFont()
{
    return ChromeStyle::mono(10);
}

QFont badgeFont()
{
    return ChromeStyle::mono(10, QFont::Bold);
}

qreal widthOf(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Used for measuring, fitting and painting alike, so the width kept free for the badge is the
// width it is drawn with.
QSizeF badgeSize()
{
    const QFontMetricsF metrics(badgeFont());
    return {metrics.horizontalAdvance(ThemeListRow::activeBadge) + 2 * kBadgeInsetX,
            metrics.height() + 2 * kBadgeInsetY};
}

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The clickable label of the row. Checkable only so that assistive tools read the current theme as
// checked; a click never toggles it, the list decides which row is active.
class RowButton : public Keyless<QAbstractButton> {
public:
    explicit RowButton(ThemeListRow& row) : Keyless(&row), m_row(row)
    {
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The width at which nothing is cut. For a 100 pixel name without marks it is 38 + 8 + 100 + 8
    // + 4 = 158, plus 12 for the side insets, so 170. Rounding up keeps a fraction of a pixel from
    // causing an ellipsis.
    QSize sizeHint() const override
    {
        const ThemeListRow::Look look = m_row.currentLook();
        const QString name = ThemeName::shown(m_row.theme());
        qreal width = kStripW + kSpacing + widthOf(nameFont(look.boldName), name);
        if (look.modified)
            width += kSpacing + widthOf(markFont(), ThemeListRow::modifiedMark);
        if (look.editing)
            width += kSpacing + widthOf(markFont(), ThemeListRow::editingMark);
        width += kSpacing + kMinSpacer;
        if (look.activeBadge)
            width += kSpacing + badgeSize().width();
        const qreal height = std::max(
            {kStripH, QFontMetricsF(nameFont(look.boldName)).height(), look.activeBadge ? badgeSize().height() : 0.0});
        return {int(std::ceil(width + 2 * kInsetX)), int(std::ceil(height + 2 * kInsetY))};
    }
    // Lets a layout squeeze the row down to its swatches, 38 + 12 = 50 wide; shownFor() then drops
    // the marks and cuts the name.
    QSize minimumSizeHint() const override { return {int(kStripW + 2 * kInsetX), sizeHint().height()}; }

protected:
    // QAbstractButton calls this on a click to flip a checkable button; left empty, the state set
    // by the row's constructor stays.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        const ThemeListRow::Look look = m_row.currentLook();
        const CyberTheme& th = m_row.theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF frame = rect();
        p.fillPath(rounded(frame, 4), look.fill);

        const QRectF label = frame.adjusted(kInsetX, kInsetY, -kInsetX, -kInsetY);
        const qreal mid = label.center().y();
        qreal x = label.left();

        const QRectF strip(x, mid - kStripH / 2, kStripW, kStripH);
        p.fillRect(strip, CyberTheme::color(th.bg));
        const std::uint32_t swatches[] = {th.primary, th.secondary, th.ok, th.alert};
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(strip.left() + kStripInset + i * (kSwatchW + kSwatchGap), strip.top() + kStripInset,
                              kSwatchW, kSwatchH),
                       CyberTheme::color(swatches[i]));
        x = strip.right() + kSpacing;

        // In a label 300 wide x is now 6 + 38 + 8 = 52 and the right edge is 294, so the room is
        // 242.
        const ThemeListRow::Shown shown = ThemeListRow::shownFor(th, look, label.right() - x);
        // Draws at x and moves x past the text, so the calls must run from left to right. Each
        // text is centred on mid by its own font's height, since the name and the marks differ in
        // size. A negative width counts as 0.
        const auto drawText = [&](const QFont& font, const QColor& colour, const QString& text, qreal maxWidth) {
            const QFontMetricsF metrics(font);
            const QString fits = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, maxWidth));
            p.setFont(font);
            p.setPen(colour);
            p.drawText(QPointF(x, mid - metrics.height() / 2 + metrics.ascent()), fits);
            x += metrics.horizontalAdvance(fits);
        };
        drawText(nameFont(look.boldName), look.nameColor, shown.name, label.right() - x);
        if (!shown.modifiedMark.isEmpty()) {
            x += kSpacing;
            drawText(markFont(), ChromeStyle::systemOrange, shown.modifiedMark, label.right() - x);
        }
        if (shown.editing) {
            x += kSpacing;
            drawText(markFont(), ChromeStyle::secondaryText(palette()), ThemeListRow::editingMark, label.right() - x);
        }
        if (look.activeBadge) {
            const QSizeF size = badgeSize();
            // Placed from the right edge and not from x, which lines the badges up whatever the
            // name's length; shownFor() has already kept this width free.
            const QRectF badge(label.right() - size.width(), mid - size.height() / 2, size.width(), size.height());
            QColor fill = m_row.accent();
            fill.setAlphaF(0.25f);
            p.fillPath(rounded(badge, 3), fill);
            p.setFont(badgeFont());
            p.setPen(m_row.accent());
            const QFontMetricsF metrics(badgeFont());
            p.drawText(QPointF(badge.left() + kBadgeInsetX, badge.top() + kBadgeInsetY + metrics.ascent()),
                       ThemeListRow::activeBadge);
        }

        if (look.outline.alpha() > 0) {
            // A stroke is centred on its path. Moving the path in by half the width, 0.75 for an
            // outline of 1.5, keeps the whole line inside the widget.
            const qreal half = look.outlineWidth / 2;
            p.strokePath(rounded(frame.adjusted(half, half, -half, -half), 4), QPen(look.outline, look.outlineWidth));
        }
    }

private:
    ThemeListRow& m_row;
};

} // namespace

ThemeListRow::Shown ThemeListRow::shownFor(const CyberTheme& th, const Look& look, qreal room)
{
    // The name matters most: while it does not fit whole, "editing" goes first, then "modified"; only
    // then is the name cut. A mark shows whole or not at all, and so does the active badge.
    const QFont font = nameFont(look.boldName);
    const QString name = ThemeName::shown(th);
    const qreal nameWidth = widthOf(font, name);
    // Starts with every mark the look asks for; the steps below only take marks away.
    Shown shown{QString(), look.modified ? modifiedMark : QString(), look.editing};
    // Measures what must stay free beside the name. It reads shown by reference, so each call
    // after a mark is dropped gives a smaller tail.
    const auto tailWidth = [&] {
        qreal tail = kSpacing + kMinSpacer;
        if (!shown.modifiedMark.isEmpty())
            tail += kSpacing + widthOf(markFont(), shown.modifiedMark);
        if (shown.editing)
            tail += kSpacing + widthOf(markFont(), editingMark);
        if (look.activeBadge)
            tail += kSpacing + badgeSize().width();
        return tail;
    };
    // Say the room is 200, the name 100, "editing" 50 and the modified mark 70, with no badge. The
    // tail is 12 + 78 + 58 = 148, which leaves 52, so "editing" goes. The tail is then 90, which
    // leaves 110, so the modified mark stays and the name shows whole.
    if (shown.editing && room - tailWidth() < nameWidth)
        shown.editing = false;
    if (!shown.modifiedMark.isEmpty() && room - tailWidth() < nameWidth)
        shown.modifiedMark.clear();
    // In a row narrower than its tail the difference is negative, hence the floor of 0.
    shown.name = QFontMetricsF(font).elidedText(name, Qt::ElideRight, std::max<qreal>(0, room - tailWidth()));
    return shown;
}

ThemeListRow::Look ThemeListRow::look(const ThemeCatalog& catalog, const CyberTheme& th, bool active, bool editing,
                                      const QColor& accent, const QPalette& palette)
{
    Look out;
    // Only a built-in can carry the modified mark; for a user theme the catalog is not asked.
    out.modified = th.isBuiltIn && catalog.isModified(th.id);
    out.boldName = active;
    out.nameColor = active ? accent : ChromeStyle::primaryText(palette);
    out.activeBadge = active;
    // Active wins over editing: the current theme open in the editor shows the badge and the
    // accent outline, without the "editing" mark.
    out.editing = editing && !active;
    out.fill = Qt::transparent;
    out.outline = Qt::transparent;
    if (active) {
        out.fill = accent;
        out.fill.setAlphaF(0.12f);
        out.outline = accent;
        out.outlineWidth = 1.5;
    } else if (editing) {
        out.outline = ChromeStyle::secondaryText(palette);
        // Scales the alpha the colour already has instead of setting it, so a text colour at 0.6
        // gives an outline at 0.3.
        out.outline.setAlphaF(out.outline.alphaF() * 0.5f);
    }
    return out;
}

// The row keeps its own copy of the theme, so it does not depend on the list it was built from.
// The catalog is held by reference and must outlive the row.
ThemeListRow::ThemeListRow(const CyberTheme& th, bool active, bool editing, const QColor& accent,
                           std::function<void()> action, Favorites& favs, const ThemeCatalog& catalog, QWidget* parent)
    : QWidget(parent), m_catalog(catalog), m_th(th), m_active(active), m_editing(editing), m_accent(accent),
      m_action(std::move(action))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_slot = new FavoriteSlot(th.id, Favorites::Kind::theme, FavoriteSlot::defaultBackground, favs, catalog, this);
    m_button = new RowButton(*this);
    m_button->setChecked(active);
    m_button->setAccessibleName(ThemeName::shown(th));
    m_button->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_slot, 0, Qt::AlignVCenter);
    row->addWidget(m_button, 1, Qt::AlignVCenter);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a row made without an action ignores the
        // click.
        if (m_action)
            m_action();
    });
    m_contextMenu = new FavoriteContextMenu(this, th.id, Favorites::Kind::theme, favs);
}

// Worked out afresh on each call: the active and editing flags are fixed for the row's life, but
// the modified mark and the palette are read as they are now.
ThemeListRow::Look ThemeListRow::currentLook() const
{
    return look(m_catalog, m_th, m_active, m_editing, m_accent, palette());
}

void ThemeListRow::enterEvent(QEnterEvent* event)
{
    setHover(true);
    QWidget::enterEvent(event);
}

void ThemeListRow::leaveEvent(QEvent* event)
{
    setHover(false);
    QWidget::leaveEvent(event);
}

// Moving the pointer from the row onto its button or star sends the row no leave event, so the
// slot counts as hovered anywhere over the row.
void ThemeListRow::setHover(bool hover)
{
    m_hover = hover;
    m_slot->setHovering(hover);
}
