#pragma once
// The drawer's column of slot views, top to bottom with a gap between them, each as wide as the column.
// It gives them height as SlotHeights says: least heights first, then the rows their panels would show,
// then the rest evenly. Its least height is the slots' least heights, so a column that holds more than
// the view it scrolls in scrolls. It shares anew, with every slot's heights as they are now, when a slot
// comes or goes or the column is resized; in between a slot's heights change only where its least
// grows, so panels keep their place while what they show changes.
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

    QRect m_shared;                // the area of the last share
    QList<QWidget*> m_sharedSlots; // the slots it was shared among
};
