#pragma once
// The drawer's column of slot views, top to bottom with a gap between them, each as wide as the column.
// It gives them height as SlotHeights says: least heights first, then the rows their panels would show,
// then the rest evenly. Its least height is the slots' least heights, so a column that holds more than
// the view it scrolls in scrolls.
#include "ui/kit/ItemListLayout.h"

class SlotColumn : public ItemListLayout {
public:
    explicit SlotColumn(QWidget* parent) : ItemListLayout(parent) {}

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Vertical; }
    void setGeometry(const QRect& rect) override;

private:
    QSize total(bool least) const;
};
