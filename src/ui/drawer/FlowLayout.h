#pragma once
// Places its items left to right at their ideal sizes and wraps into further rows when the width runs
// out. An item that is first in its row stays there even when it is wider than the whole width (it
// sticks out on the right). `spacing` is the gap between neighbours and between rows.
#include "ui/kit/ItemListLayout.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

class FlowLayout : public ItemListLayout {
    Q_OBJECT
public:
    explicit FlowLayout(qreal spacing, QWidget* parent = nullptr);

    // The size the items need within `maxWidth` (none: one row).
    static QSizeF sizeThatFits(const QList<QSizeF>& sizes, std::optional<qreal> maxWidth, qreal spacing);
    // The top-left corners of the items in a rectangle.
    static QList<QPointF> place(const QList<QSizeF>& sizes, const QRectF& bounds, qreal spacing);

    qreal flowSpacing() const { return m_spacing; }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> itemSizes() const;

    qreal m_spacing;
};
