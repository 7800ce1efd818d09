/*
 * Computes a wrapping row layout with two static functions, one for the total size and one for the
 * item corners. The size hints and heightForWidth() use the first, setGeometry() the second. Both
 * must wrap by the same rule, or the height reserved would not match the rows placed.
 */
#include "ui/drawer/FlowLayout.h"

#include <QWidget>
#include <cmath>
#include <limits>

FlowLayout::FlowLayout(qreal spacing, QWidget* parent) : ItemListLayout(parent), m_spacing(spacing)
{
    // The size calculations below leave margins out, so the margins have to be zero.
    setContentsMargins(0, 0, 0, 0);
}

// With three 40 x 20 items, spacing 6 and a limit of 90, the second item ends at 86 and the third
// would end at 132, so it wraps: the result is 86 x 46. An empty list gives 0 x 0.
QSizeF FlowLayout::sizeThatFits(const QList<QSizeF>& sizes, std::optional<qreal> maxWidth, qreal spacing)
{
    const qreal limit = maxWidth.value_or(std::numeric_limits<qreal>::infinity());
    qreal x = 0, y = 0, rowHeight = 0, widest = 0;
    for (const QSizeF& size : sizes) {
        if (x > 0 && x + size.width() > limit) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        // `x` already includes the gap after the item, which must not count at the end of a row.
        widest = std::max(widest, x - spacing);
        rowHeight = std::max(rowHeight, size.height());
    }
    return QSizeF(std::min(limit, widest), y + rowHeight);
}

QList<QPointF> FlowLayout::place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing)
{
    QList<QPointF> corners;
    qreal x = bounds.left(), y = bounds.top(), rowHeight = 0;
    for (const QSizeF& size : sizes) {
        if (x > bounds.left() && x + size.width() > bounds.right()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        corners << QPointF(x, y);
        rowHeight = std::max(rowHeight, size.height());
        x += size.width() + spacing;
    }
    return corners;
}

// Leaves out empty items, such as hidden widgets, so they take up neither room nor a gap.
QList<QSizeF> FlowLayout::itemSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem* item : items())
        if (!item->isEmpty())
            sizes << QSizeF(item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    return int(std::ceil(sizeThatFits(itemSizes(), qreal(width), m_spacing).height()));
}

QSize FlowLayout::sizeHint() const
{
    const QSizeF size = sizeThatFits(itemSizes(), std::nullopt, m_spacing);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// Large enough for any single item; the height of wrapped rows comes from heightForWidth().
QSize FlowLayout::minimumSize() const
{
    QSize widest(0, 0);
    for (QLayoutItem* item : items())
        widest = widest.expandedTo(item->minimumSize());
    return widest;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Corners are matched to items by index, so shownItems() and itemSizes() must pick the same
    // items in the same order.
    const QList<QLayoutItem*> shown = shownItems();
    // Right edge as a width, not QRect::right() (one short).
    const QRectF bounds(rect.x(), rect.y(), rect.width(), rect.height());
    const QList<QPointF> corners = place(itemSizes(), bounds, m_spacing);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(QRect(corners[i].toPoint(), shown[i]->sizeHint()));
}
