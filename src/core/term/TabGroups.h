#pragma once
// The tab groups without their windows: which sessions there are, the order every strip lists them in,
// the group each belongs to and the member each group shows. Sessions are named by id only; what shows
// them on screen is the registry's business. A group id is the id of the session that founded the group,
// or a fresh one made by a group operation; a group keeps its id after its founder leaves.
//
// Invariants: `order` holds each session once; a session without a group entry belongs to no member list;
// a selection names a member of its group or is absent.
#include <QHash>
#include <QList>
#include <QUuid>
#include <functional>
#include <optional>

class TabGroups {
public:
    // Holds `main`, alone in a group of its own.
    explicit TabGroups(const QUuid& main);

    // ---- look-ups ----
    const QList<QUuid>& order() const { return m_order; }
    bool contains(const QUuid& id) const { return m_order.contains(id); }
    // The session's group; its own id when it has no entry.
    QUuid groupOf(const QUuid& id) const { return m_groupOf.value(id, id); }
    bool hasGroup(const QUuid& id) const { return m_groupOf.contains(id); }
    // The sessions whose entry names `group`, in order.
    QList<QUuid> members(const QUuid& group) const;
    std::optional<QUuid> selectedIn(const QUuid& group) const;
    bool isSelected(const QUuid& id) const { return selectedIn(groupOf(id)) == id; }
    // The member that takes `id`'s place in its group: the next one, or the previous one when it is the
    // last; none in a group of one.
    std::optional<QUuid> neighbour(const QUuid& id) const;

    // ---- changes ----
    // Enters a session once, at the end; it founds a group of its own unless it has one.
    void add(const QUuid& id);
    // A group of its own, with it selected.
    void found(const QUuid& id);
    // Into `host`'s group, right after `host` in the order (at the end when `host` is unknown).
    void joinAfter(const QUuid& id, const QUuid& host);
    // The selected member of its group.
    void select(const QUuid& id);
    // Forgets a session: its place, its group entry, the selection it held and that of a group it founded
    // and has left.
    void remove(const QUuid& id);
    // Out of its group into a new one, selected there; the old group loses its selection when it was it.
    // The new group's id.
    QUuid moveOut(const QUuid& id);
    // Every session for which `joins` holds becomes a member of `group`; the selections of groups left
    // empty go.
    void merge(const QUuid& group, const std::function<bool(const QUuid&)>& joins);
    // `id` leaves its group for a new one of its own; the others keep a new group together, whose
    // selected member is the old selection, or `id`'s neighbour when `id` was it (or none was). The
    // others' new group id; none (and nothing changes) when `id` is alone.
    std::optional<QUuid> standAlone(const QUuid& id);

private:
    QList<QUuid> m_order;
    QHash<QUuid, QUuid> m_groupOf;
    QHash<QUuid, QUuid> m_selectedIn;
};
