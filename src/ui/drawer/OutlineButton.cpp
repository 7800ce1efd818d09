/*
 * Draws a symbol-and-title button that can drop its title when space is short. sizeWith() measures
 * both forms; the size hints offer them to the layout, and showsTitle() compares the width
 * received with the full form. Painting and the tooltip both follow that answer, so they agree on
 * which form is on show.
 */
#include "ui/drawer/OutlineButton.h"

#include "ui/drawer/Symbols.h"
#include "ui/drawer/WidgetFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal kPadX = 8;
constexpr qreal kPadY = 3;
constexpr qreal kGap = 4;
constexpr qreal kSymbolPoints = 11;

} // namespace

OutlineButton::OutlineButton(const QString& title, const QString& symbol, const QColor& color,
                             std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_color(color)
{
    setText(title);
    setFont(WidgetFonts::chrome());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Connected only when there is an action, since calling an empty std::function throws.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void OutlineButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

// The presence of a tip, even an empty one, is what marks the button as collapsible.
void OutlineButton::setCollapsible(const QString& tip)
{
    m_collapsedTip = tip;
    // A Fixed policy would hold the button at sizeHint(); Preferred lets the layout shrink it to
    // minimumSizeHint().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
}

bool OutlineButton::showsTitle() const
{
    return !text().isEmpty() && (!m_collapsedTip || width() >= sizeHint().width());
}

QSize OutlineButton::sizeWith(bool title) const
{
    const QFontMetricsF metrics(font());
    qreal width = m_symbol.isEmpty() ? 0 : Symbols::width(m_symbol, kSymbolPoints);
    // The gap counts only between a symbol and a title. A 12-wide symbol with a 50-wide title
    // needs 12 + 4 + 50 + 16 = 82, and 28 when collapsed.
    if (title && !text().isEmpty())
        width += (width > 0 ? kGap : 0) + metrics.horizontalAdvance(text());
    return QSize(int(std::ceil(width + 2 * kPadX)), int(std::ceil(metrics.height() + 2 * kPadY)));
}

QSize OutlineButton::sizeHint() const
{
    return sizeWith(true);
}

QSize OutlineButton::minimumSizeHint() const
{
    return sizeWith(!m_collapsedTip);
}

void OutlineButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The form shown depends on the width, so the tip is set or cleared on each resize; a button
    // that cannot collapse keeps its own tooltip.
    if (m_collapsedTip)
        setToolTip(showsTitle() ? QString() : *m_collapsedTip);
}

void OutlineButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_color, 1));
    p.drawRoundedRect(frame, 4, 4);

    // Without a title the symbol is centred: in a 40-wide button whose collapsed form is 28, it
    // starts at 6 + 8 = 14.
    qreal x = showsTitle() ? kPadX : (width() - sizeWith(false).width()) / 2.0 + kPadX;
    if (!m_symbol.isEmpty()) {
        const qreal w = Symbols::width(m_symbol, kSymbolPoints);
        Symbols::paint(p, m_symbol, QRectF(x, 0, w, height()), m_color, kSymbolPoints);
        x += w + kGap;
    }
    if (showsTitle()) {
        p.setFont(font());
        p.setPen(m_color);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

OutlineButton* outlined(const QString& title, const QString& symbol, const QColor& color, std::function<void()> action,
                        QWidget* parent)
{
    return new OutlineButton(title, symbol, color, std::move(action), parent);
}
