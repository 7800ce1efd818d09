/*
 * Draws a one-line text button whose outline, title and pressed tint come from a single colour,
 * with a fixed size policy that holds it at the size measured from its title.
 */
#include "ui/drawer/PanelButton.h"

#include "ui/drawer/FloatingPanel.h"
#include "ui/theme/ChromeStyle.h"

#include <QPainter>
#include <QPainterPath>

PanelButton::PanelButton(const QString& title, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(title);
    setFont(ChromeStyle::mono(11, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PanelButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 6};
}

void PanelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.35);
    // The default stroke of 1 insets the path by half a pixel, so the outline is not cut off at
    // the widget's edge.
    const QPainterPath outline = PanelStyle::roundedRect(rect(), 4);
    // An alpha of 40 out of 255 tints the button by about 16 % while it is held down.
    if (isDown())
        painter.fillPath(outline, QColor(m_color.red(), m_color.green(), m_color.blue(), 40));
    painter.strokePath(outline, QPen(m_color, 1));
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
