#pragma once
// A layout that keeps its items in a list, in the order they were added, and owns them; where they go is
// its subclass's business.
#include <QLayout>
#include <QList>

class ItemListLayout : public QLayout {
public:
    explicit ItemListLayout(QWidget* parent = nullptr) : QLayout(parent) {}
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

protected:
    const QList<QLayoutItem*>& items() const { return m_items; }
    // The items that take room (not hidden).
    QList<QLayoutItem*> shownItems() const;

private:
    QList<QLayoutItem*> m_items;
};
