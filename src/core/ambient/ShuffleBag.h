#pragma once
// Deals texts in shuffled passes: every text once per pass, and a new pass never opens with the text
// that closed the last one, so nothing shows twice in a row unless there is only one text. The glitch
// face's quips and the cipher drop's lines are dealt this way.
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <optional>

class ShuffleBag {
public:
    // An empty `pool` deals `fallback` instead (which must not be empty).
    ShuffleBag(QStringList pool, const QStringList& fallback);

    QString next(QRandomGenerator& random);
    QString next() { return next(*QRandomGenerator::global()); }

    const QStringList& pool() const { return m_pool; }
    // Indices still to deal in this pass; the next deal takes the last.
    const QList<int>& order() const { return m_order; }
    std::optional<int> last() const { return m_last; }
    int remaining() const { return int(m_order.size()); }

private:
    QStringList m_pool;
    QList<int> m_order;
    std::optional<int> m_last;
};
