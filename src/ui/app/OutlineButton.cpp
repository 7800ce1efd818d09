/*
 * A button that paints itself: QAbstractButton handles the clicks and the state, and this code
 * derives the size and the drawing from the title, font and colour.
 */
#include "ui/app/OutlineButton.h"

#include "ui/app/ChromeFonts.h"

#include <QPainter>
#include <QPainterPath>

OutlineButton::OutlineButton(const QString& title, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(title);
    setFont(ChromeFonts::chrome());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OutlineButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize OutlineButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Both sides of the padding are added: a title 40 px wide in a 14 px high font gives 56 by 20.
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 6};
}

void OutlineButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    QPainterPath outline;
    // The half-pixel inset keeps the 1 px pen inside the widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(QPen(m_color, 1));
    p.drawPath(outline);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}
