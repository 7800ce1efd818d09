#pragma once
// The drawer's column of slot views, top to bottom with a gap between them, each as wide as the column.
// It gives them height as SlotHeights says: least heights first, then the rows their panels would show,
// then the rest evenly. Its least height is the slots' least heights, so a column that holds more than
// the view it scrolls in scrolls.
#include <QLayout>
#include <QList>

class SlotColumn : public QLayout {
public:
    explicit SlotColumn(QWidget* parent);
    ~SlotColumn() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Vertical; }
    void setGeometry(const QRect& rect) override;

private:
    // The items on show.
    QList<QLayoutItem*> shown() const;
    QSize total(bool least) const;

    QList<QLayoutItem*> m_items;
};
