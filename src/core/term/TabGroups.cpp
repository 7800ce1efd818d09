/*
 * Keeps one order list for all groups, a map from session to group and a map from group to shown
 * member. Member lists are not stored but filtered out of the order, so moving a session there
 * moves it in its strip. Removing a shown member, or moving it out, only clears the selection; a
 * caller that wants a successor asks `neighbour` first and then calls `select`. Only standAlone
 * picks one itself.
 */
#include "core/term/TabGroups.h"

#include "core/term/TabRules.h"

TabGroups::TabGroups(const QUuid& main)
{
    m_order.append(main);
    found(main);
}

QList<QUuid> TabGroups::members(const QUuid& group) const
{
    QList<QUuid> out;
    for (const QUuid& id : m_order) {
        const auto it = m_groupOf.constFind(id);
        if (it != m_groupOf.constEnd() && *it == group)
            out.append(id);
    }
    return out;
}

std::optional<QUuid> TabGroups::selectedIn(const QUuid& group) const
{
    const auto it = m_selectedIn.constFind(group);
    if (it == m_selectedIn.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QUuid> TabGroups::neighbour(const QUuid& id) const
{
    const QList<QUuid> list = members(groupOf(id));
    if (const std::optional<qsizetype> at = TabRules::neighbour(list.indexOf(id), list.size()))
        return list[*at];
    return std::nullopt;
}

void TabGroups::add(const QUuid& id)
{
    if (!m_order.contains(id))
        m_order.append(id);
    if (!m_groupOf.contains(id))
        found(id);
}

void TabGroups::found(const QUuid& id)
{
    m_groupOf.insert(id, id);
    m_selectedIn.insert(id, id);
}

void TabGroups::joinAfter(const QUuid& id, const QUuid& host)
{
    m_groupOf.insert(id, groupOf(host));
    m_order.removeAll(id);
    // Looked up after the removal, which may shift the host: with a, b, c, joining a after c
    // leaves b, c, finds c at 1 and inserts at 2, giving b, c, a.
    const qsizetype at = m_order.indexOf(host);
    if (at < 0)
        m_order.append(id);
    else
        m_order.insert(at + 1, id);
}

void TabGroups::select(const QUuid& id)
{
    m_selectedIn.insert(groupOf(id), id);
}

void TabGroups::remove(const QUuid& id)
{
    // Read before the entry goes; afterwards groupOf would answer with the session's own id.
    const QUuid group = groupOf(id);
    m_order.removeAll(id);
    m_groupOf.remove(id);
    if (selectedIn(group) == id)
        m_selectedIn.remove(group);
    if (group != id)
        m_selectedIn.remove(id); // a group it founded but has left
}

QUuid TabGroups::moveOut(const QUuid& id)
{
    const QUuid old = groupOf(id);
    const QUuid group = QUuid::createUuid();
    m_groupOf.insert(id, group);
    m_selectedIn.insert(group, id);
    if (selectedIn(old) == id)
        m_selectedIn.remove(old);
    return group;
}

void TabGroups::merge(const QUuid& group, const std::function<bool(const QUuid&)>& joins)
{
    for (const QUuid& id : std::as_const(m_order))
        if (joins(id))
            m_groupOf.insert(id, group);
    // keys() returns a copy, so entries can be removed inside the loop.
    for (const QUuid& key : m_selectedIn.keys())
        if (key != group && members(key).isEmpty())
            m_selectedIn.remove(key);
}

std::optional<QUuid> TabGroups::standAlone(const QUuid& id)
{
    const QUuid group = groupOf(id);
    const QList<QUuid> list = members(group);
    // Asked while the group is still whole. With a, b, c and b selected, splitting off b makes c
    // the selection of the rest.
    const std::optional<QUuid> next = neighbour(id);
    if (list.size() < 2 || !list.contains(id) || !next)
        return std::nullopt;
    const std::optional<QUuid> previous = selectedIn(group);
    const QUuid rest = QUuid::createUuid();
    for (const QUuid& member : list)
        if (member != id)
            m_groupOf.insert(member, rest);
    m_selectedIn.insert(rest, (!previous || *previous == id) ? *next : *previous);
    m_selectedIn.remove(group);
    const QUuid alone = QUuid::createUuid();
    m_groupOf.insert(id, alone);
    m_selectedIn.insert(alone, id);
    return rest;
}
