#pragma once
// The drawer's column of slot views, top to bottom with a gap between them, each as wide as the column.
// It gives them height as SlotHeights says: least heights first, then the rows their panels would show,
// then the rest evenly. Its least height is the slots' least heights, so a column that holds more than
// the view it scrolls in scrolls. It shares anew, with every slot's heights as they are now, when a slot
// comes or goes, the column is resized or a slot asks (its panel wants another height: its data came,
// rows came or went), a slot's asking at most once every `shareGapMs`, so nothing jumps; in between a
// slot's heights change only where its least grows, so panels keep their place while what they show
// changes.
#include "ui/kit/ItemListLayout.h"

#include <QElapsedTimer>
#include <QTimer>

class SlotColumn : public ItemListLayout {
public:
    static constexpr int shareGapMs = 1000;

    explicit SlotColumn(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Vertical; }
    void setGeometry(const QRect& rect) override;

    // A slot's panel wants another height: the column shares anew, now or once `shareGapMs` have passed
    // since the last share.
    void shareAgain();
    // How many times the column has shared its height.
    int shares() const { return m_shares; }
    // A slot has asked for a share the column has not made yet.
    bool shareWaiting() const { return m_shareAsked || m_nextShare.isActive(); }

private:
    QSize total(bool least) const;

    QRect m_shared;                // the area of the last share
    QList<QWidget*> m_sharedSlots; // the slots it was shared among
    QElapsedTimer m_sinceShare;    // started at the last share
    QTimer m_nextShare;            // a share asked for too soon after the last one
    bool m_shareAsked = false;
    int m_shares = 0;
};
