/*
 * Paints a one-line caption in a small monospaced font; the size hint and the painting share the
 * same insets and font.
 */
#include "ui/theme/FavoritesGroupHeader.h"

#include "ui/kit/ChromeStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

FavoritesGroupHeader::FavoritesGroupHeader(const QString& title, QWidget* parent) : QWidget(parent), m_title(title)
{
    setFont(ChromeStyle::mono(9, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(title);
}

QSize FavoritesGroupHeader::sizeHint() const
{
    // Text sizes are rounded up so that no fraction is cut off: an advance of 57.2 asks for 26 +
    // 58 = 84 pixels.
    const QFontMetricsF metrics(font());
    return {leadingInset + int(std::ceil(metrics.horizontalAdvance(m_title))),
            topInset + int(std::ceil(metrics.height()))};
}

void FavoritesGroupHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ChromeStyle::secondaryText(palette()));
    const QFontMetricsF metrics(font());
    // The point is the text's baseline, so the ascent is added to the inset.
    painter.drawText(QPointF(leadingInset, topInset + metrics.ascent()), m_title);
}
