/*
 * Stacks the shown items in one column and divides its height among them. setGeometry() makes a
 * new share when the area, the set of slots or a pending request calls for it, and has slot views
 * remeasure first; otherwise it divides the height by the needs the views report as they stand.
 * shareAgain() only raises the request flag and invalidates the layout, at once or from a
 * single-shot timer, so the share itself is made when the geometry is next set.
 */
#include "ui/drawer/SlotColumn.h"

#include "core/drawer/SlotHeights.h"
#include "ui/drawer/SlotView.h"

#include <QWidget>

SlotColumn::SlotColumn(QWidget* parent) : ItemListLayout(parent)
{
    m_nextShare.setSingleShot(true);
    QObject::connect(&m_nextShare, &QTimer::timeout, this, [this] {
        m_shareAsked = true;
        invalidate();
    });
}

void SlotColumn::shareAgain()
{
    if (m_shareAsked || m_nextShare.isActive())
        return;
    // Before the first share the elapsed timer is invalid; counting that as a full gap lets the
    // request through at once. A request 300 ms after a share waits the other 700 ms.
    const qint64 since = m_sinceShare.isValid() ? m_sinceShare.elapsed() : shareGapMs;
    if (since >= shareGapMs) {
        m_shareAsked = true;
        invalidate();
    } else {
        m_nextShare.start(int(shareGapMs - since));
    }
}

QSize SlotColumn::total(bool least) const
{
    const QList<QLayoutItem*> items = shownItems();
    int width = 0;
    // Gaps lie only between items, so three items have two; the max keeps an empty column from
    // counting minus one.
    int height = spacing() * std::max(0, int(items.size()) - 1);
    for (const QLayoutItem* item : items) {
        const QSize size = least ? item->minimumSize() : item->sizeHint();
        width = std::max(width, size.width());
        height += size.height();
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize SlotColumn::sizeHint() const
{
    return total(false);
}

QSize SlotColumn::minimumSize() const
{
    return total(true);
}

void SlotColumn::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const QList<QLayoutItem*> items = shownItems();
    QList<QWidget*> shown;
    for (const QLayoutItem* item : items)
        shown << item->widget();
    if (rect != m_shared || shown != m_sharedSlots || m_shareAsked) {
        m_shared = rect;
        m_sharedSlots = shown;
        // This share answers whatever request was waiting, so the timer is stopped too and causes
        // no second one.
        m_shareAsked = false;
        m_nextShare.stop();
        m_sinceShare.start();
        ++m_shares;
        for (QWidget* widget : std::as_const(shown))
            if (auto* view = qobject_cast<SlotView*>(widget))
                view->remeasure();
    }
    // One need per item in the same order, as heights[i] is given to items[i] below.
    QList<SlotHeights::Need> needs;
    for (const QLayoutItem* item : items) {
        if (const auto* view = qobject_cast<const SlotView*>(item->widget()))
            needs << view->heightNeed();
        else
            needs << SlotHeights::Need{item->minimumSize().height(), item->sizeHint().height()};
    }
    const QList<int> heights = SlotHeights::share(needs, area.height(), spacing());
    int y = area.top();
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setGeometry(QRect(area.left(), y, area.width(), heights[i]));
        y += heights[i] + spacing();
    }
}
