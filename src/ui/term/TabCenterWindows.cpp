// The registry's operations on windows and window groups.
#include "core/shell/SessionContext.h"
#include "core/term/TabRules.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/focus/GroupPlace.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/term/TabCenter.h"
#include "ui/term/TermSession.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>
#include <algorithm>

void TabCenter::adopt(QWidget* window, const std::shared_ptr<TermSession>& session, WindowKeyboard* keyboard)
{
    if (!window || !session)
        return;
    const QUuid id = session->id();
    m_windowOf.insert(id, window);
    m_keyboardOf.insert(id, keyboard);
    if (!session->isMain()) {
        QWidget* host = m_pendingTabHost;
        const std::shared_ptr<TermSession> hostSession =
            (host && host != window && host->isVisible()) ? this->session(host) : nullptr;
        if (hostSession) {
            // Joins the host's group, right after the host in the strip, exactly over the host window.
            m_pendingTabHost.clear();
            m_groups.joinAfter(id, hostSession->id());
            show(*session, host->geometry());
        } else {
            m_groups.found(id);
        }
        m_lastActive = session;
    }
    sharePlaces();
    styleTab(window, *session);
}

void TabCenter::show(TermSession& session, const std::optional<QRect>& frame)
{
    QWidget* w = window(session);
    if (!w)
        return;
    sharePlaces();
    const QUuid group = groupID(session);
    QList<QWidget*> others;
    for (const std::shared_ptr<TermSession>& member : members(group))
        if (member->id() != session.id())
            if (QWidget* other = window(*member); other && other != w)
                others.append(other);

    std::optional<QRect> target = frame;
    if (!target)
        for (QWidget* other : others)
            if (other->isVisible()) {
                target = other->geometry();
                break;
            }
    if (target) {
        if (w->geometry() != *target)
            w->setGeometry(*target);
        // The position must go to the window system with the window: one that the window manager
        // placed (or the user moved) has no position of the program's own, and would be placed anew,
        // wherever the manager likes, each time it is mapped.
        w->setAttribute(Qt::WA_Moved);
        if (QWindow* handle = w->windowHandle())
            handle->setGeometry(*target);
    }
    w->show();
    w->raise();
    w->activateWindow();
    // The tab shown takes the keyboard where its group's user left it (its terminal unless a field or a
    // panel had it), and keys typed in the others until it has it go there too.
    if (WindowKeyboard* keeper = keyboard(session)) {
        if (GroupPlace* place = m_placeOf.value(group))
            place->setShown(keeper);
        keeper->put();
    }

    m_groups.select(session.id());
    // Hiding the others at once left no window to take keys until the window manager had mapped and
    // focused the shown one, which under load takes longer than a quick typist: they stay under it
    // until it has the keyboard.
    m_handOver.replace(*w, others);
    m_lastActive = session.weak_from_this();
    refreshCurrent();
    bump();
}

bool TabCenter::selectedWindow(const QWidget& window) const
{
    const std::shared_ptr<TermSession> shown = session(&window);
    return shown && m_groups.isSelected(shown->id());
}

void TabCenter::newWindow()
{
    newWindow(std::nullopt, {});
}

void TabCenter::newWindow(const std::optional<QString>& cwd, const QStringList& command,
                          const std::optional<QStringList>& environment, bool hold)
{
    m_pendingTabHost.clear();
    m_pendingCwd = cwd.value_or(current()->ctx().cwd());
    m_pendingCommand = command;
    m_pendingEnvironment = environment;
    m_pendingHold = hold;
    emit tabRequested(QUuid::createUuid());
}

void TabCenter::mergeAll()
{
    const std::shared_ptr<TermSession> now = current();
    const QUuid group = groupID(*now);
    const bool mainShown = m_mainWindow && m_mainWindow->isVisible();
    const QUuid mainID = m_main->id();
    // A hidden main window that is no window's tab (it stands alone in the group it founded) stays out of
    // the merge. One hidden only because another tab of its group is shown is a tab like any other: it
    // joins, whichever window asks.
    const bool mainAlone = members(groupID(*m_main)).size() < 2;
    m_groups.merge(group, [&](const QUuid& id) {
        return id != now->id() && !(id == mainID && !mainShown && mainAlone && m_groups.groupOf(id) == id);
    });
    QWidget* w = window(*now);
    show(*now, w ? std::optional(w->geometry()) : std::nullopt);
}

void TabCenter::moveTabToNewWindow()
{
    const std::shared_ptr<TermSession> now = current();
    const QUuid oldGroup = groupID(*now);
    const QList<std::shared_ptr<TermSession>> list = members(oldGroup);
    if (list.size() < 2)
        return;
    const qsizetype at = list.indexOf(now);
    QWidget* w = window(*now);
    if (at < 0 || !w)
        return;
    const std::shared_ptr<TermSession> neighbour = list[*TabRules::neighbour(at, list.size())];
    const QRect frame = w->geometry();

    m_groups.moveOut(now->id());
    show(*neighbour, frame);
    // Screen coordinates grow downwards here: right and below is +30, +30.
    w->setGeometry(frame.translated(30, 30));
    show(*now);
    // A window manager hands the keyboard to the window it maps, and it maps the neighbour only after
    // the moved window asked to be in front: the moved window asks again whenever that happens.
    if (QWidget* other = window(*neighbour))
        m_handOver.hold(*w, *other);
}

void TabCenter::mainWillHide()
{
    const QUuid group = groupID(*m_main);
    const QList<std::shared_ptr<TermSession>> list = members(group);
    if (list.size() < 2)
        return;
    const qsizetype at = list.indexOf(m_main);
    if (at < 0)
        return;
    const bool wasSelected = selectedIn(group) == m_main->id();
    const std::shared_ptr<TermSession> neighbour = list[*TabRules::neighbour(at, list.size())];
    QWidget* mainWindow = window(*m_main);
    const std::optional<QRect> frame = mainWindow ? std::optional(mainWindow->geometry()) : std::nullopt;

    // The other tabs keep a group of their own; the main session stands alone.
    m_groups.standAlone(m_main->id());

    if (wasSelected)
        show(*neighbour, frame);
    else
        sharePlaces();
    bump();
}

void TabCenter::mainShown()
{
    m_agreedClose.remove(m_main->id()); // it only hid: a later close asks again
    const QUuid group = groupID(*m_main);
    if (members(group).size() < 2) {
        m_groups.select(m_main->id());
        bump();
        return;
    }
    show(*m_main);
}

void TabCenter::installKeyObserver()
{
    if (m_keyObserver)
        return;
    m_keyObserver = true;
    connect(&m_activeWindow, &ActiveWindow::changed, this, &TabCenter::windowActivated);
}

void TabCenter::windowActivated(QWidget* window)
{
    const std::shared_ptr<TermSession> active = session(window);
    if (!active)
        return;
    // The manager may hand the keyboard to a window that is about to go (when another one is hidden,
    // say), and the news that it did may come after the program hid it. Selecting it would show it
    // again, hide the one just shown, and send the keyboard round in circles.
    if (m_handOver.leaving(window) || hiddenByUs(*window)) {
        const std::optional<QUuid> selected = selectedIn(groupID(*active));
        if (const std::shared_ptr<TermSession> chosen = selected ? session(*selected) : nullptr)
            if (QWidget* shown = this->window(*chosen); shown && shown != window)
                shown->activateWindow();
        return;
    }
    m_lastActive = active;
    // A member made active while another one is the selected member becomes the selected one.
    if (selectedIn(groupID(*active)) != active->id())
        show(*active);
    refreshCurrent();
    bump();
}

void TabCenter::sharePlaces()
{
    QHash<QUuid, QList<QUuid>> membersOf;
    QList<QUuid> groups;
    for (const QUuid& id : m_groups.order()) {
        if (!m_keyboardOf.value(id))
            continue;
        const QUuid group = m_groups.groupOf(id);
        if (!membersOf.contains(group))
            groups.append(group);
        membersOf[group].append(id);
    }
    // A group that keeps its id keeps its place; a new one (a split's parts) takes the place its members
    // shared, the biggest part first; what is left starts afresh.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const QUuid& a, const QUuid& b) { return membersOf[a].size() > membersOf[b].size(); });
    QHash<QUuid, QPointer<GroupPlace>> next;
    QSet<const GroupPlace*> taken;
    for (const QUuid& group : groups)
        if (GroupPlace* kept = m_placeOf.value(group)) {
            next.insert(group, kept);
            taken.insert(kept);
        }
    for (const QUuid& group : groups) {
        if (next.contains(group))
            continue;
        GroupPlace* place = nullptr;
        for (const QUuid& id : membersOf[group]) {
            GroupPlace* had = m_sharedBy.value(id);
            if (had && !taken.contains(had)) {
                place = had;
                break;
            }
        }
        if (!place)
            place = new GroupPlace(this);
        next.insert(group, place);
        taken.insert(place);
    }
    for (const QPointer<GroupPlace>& old : std::as_const(m_placeOf))
        if (old && !taken.contains(old.data()))
            old->deleteLater();
    m_placeOf = next;
    m_sharedBy.clear();
    for (const QUuid& group : groups)
        for (const QUuid& id : membersOf[group]) {
            GroupPlace* place = m_placeOf.value(group);
            m_sharedBy.insert(id, place);
            if (WindowKeyboard* keeper = m_keyboardOf.value(id))
                keeper->share(place);
        }
}
