/*
 * Deals by index from a shuffled order that is refilled when it runs out.
 */
#include "core/ambient/ShuffleBag.h"

#include <utility>

ShuffleBag::ShuffleBag(QStringList pool, const QStringList& fallback) : m_pool(pool.isEmpty() ? fallback : pool) {}

QString ShuffleBag::next(QRandomGenerator& random)
{
    if (m_pool.isEmpty())
        return {};
    if (m_order.isEmpty()) {
        const int n = int(m_pool.size());
        m_order.reserve(n);
        for (int i = 0; i < n; ++i)
            m_order.append(i);
        for (int i = n - 1; i > 0; --i)
            std::swap(m_order[i], m_order[int(random.bounded(quint32(i + 1)))]);
        // Deals come off the end, so a last entry equal to the previous deal is swapped to the
        // front, where it is dealt last in the pass.
        if (n >= 2 && m_last && m_order.last() == *m_last)
            std::swap(m_order.first(), m_order.last());
    }
    const int index = m_order.takeLast();
    m_last = index;
    return m_pool[index];
}
