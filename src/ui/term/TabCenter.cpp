/*
 * Keeps the terminal sessions by id together with their windows, groups and close agreements, and
 * answers which session the user is working in. A new tab starts as a set of pending values and a
 * tabRequested() signal, and registerSession() hands those values to the next new session. Changes
 * to names, directories and windows end in bump(), whose queued call announces the current session
 * and the new strip revision. Closing first asks about running programs, then drops the session
 * from the tables, and only then hangs up its shell and brings in a neighbour.
 */
#include "ui/term/TabCenter.h"

#include "core/shell/SessionContext.h"
#include "core/shell/TabName.h"
#include "core/term/ShellSetup.h"
#include "core/term/TabRules.h"
#include "core/term/TabSwitch.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/Defaults.h"
#include "ui/focus/ActiveWindow.h"
#include "ui/focus/WindowKeyboard.h"
#include "ui/term/TermSession.h"
#include "ui/term/TerminalPane.h"
#include "ui/term/TerminalParts.h"
#include "ui/term/TerminalView.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <utility>

namespace {

// Looked up in the themes the application handed the session's pane; in the shipped ones while it has
// no pane.
CyberTheme themeOf(const TermSession& session, const QString& themeID)
{
    for (const QWidget* w = session.view(); w; w = w->parentWidget())
        if (const auto* pane = qobject_cast<const TerminalPane*>(w))
            return pane->parts().catalog().theme(themeID);
    return ThemeCatalog().theme(themeID);
}

} // namespace

// Initialisation follows the order of the members in the class: m_groups reads m_main's id and
// m_shellSetup takes a pointer to m_shells, so m_main and m_shells must stay declared before them.
// The hand-over's callback captures this while most members do not exist yet, so it may run only
// after construction.
TabCenter::TabCenter(Defaults& defaults, ActiveWindow& activeWindow, std::shared_ptr<TermSession> main, QObject* parent)
    : QObject(parent), m_activeWindow(activeWindow),
      m_handOver(activeWindow, [this](const QWidget& window) { return selectedWindow(window); }),
      m_main(main ? std::move(main) : std::make_shared<TermSession>(true)), m_groups(m_main->id()),
      m_shellSetup(defaults, &m_shells)
{
    // Starting with the main session's id means the first refreshCurrent() emits nothing while the
    // main session is still the current one. The main session is entered here without its
    // directory watch or chord callback; it gets those when registerSession() is called for it.
    m_announcedID = m_main->id();
    m_sessions.insert(m_announcedID, m_main);
}

TabCenter::~TabCenter()
{
    // QObject would cut these connections too, but only after this class's members are destroyed.
    // A directory change reported while the sessions go down would then reach a half-destroyed
    // registry.
    for (const QMetaObject::Connection& watch : std::as_const(m_cwdWatch))
        disconnect(watch);
}

void TabCenter::setRenamingID(const std::optional<QUuid>& id)
{
    // Setting the same value again emits nothing, so a listener that writes the id back does not
    // start a loop.
    if (m_renamingID == id)
        return;
    m_renamingID = id;
    emit renamingIDChanged();
}

// ---- look-ups ---------------------------------------------------------------------------------------

QWidget* TabCenter::keyWindow() const
{
    QWidget* window = m_activeWindow.window();
    return window ? window : m_mainWindow.data();
}

bool TabCenter::hiddenByUs(const QWidget& window)
{
    // Qt sets this attribute on an explicit show or hide, so a window that is created but not
    // shown yet is not taken for a hidden one.
    return !window.isVisible() && window.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

std::shared_ptr<TermSession> TabCenter::current() const
{
    if (m_activeWindow.applicationActive()) {
        // A key window without a session (settings, help) falls through to the last active session, as
        // does one that a newly shown tab is replacing or has replaced: the user looks at the new one.
        if (QWidget* window = keyWindow(); window && !m_handOver.leaving(window) && !hiddenByUs(*window))
            if (std::shared_ptr<TermSession> shown = session(window))
                return shown;
    }
    // A live weak pointer is not enough, as another owner can keep a closed session alive. It must
    // still be registered as this very object, and still have a view.
    if (const std::shared_ptr<TermSession> last = m_lastActive.lock();
        last && m_sessions.value(last->id()) == last && last->view())
        return last;
    return m_main;
}

QList<std::shared_ptr<TermSession>> TabCenter::all() const
{
    QList<std::shared_ptr<TermSession>> out;
    out.reserve(m_groups.order().size());
    for (const QUuid& id : m_groups.order())
        if (const std::shared_ptr<TermSession> session = m_sessions.value(id))
            out.append(session);
    return out;
}

std::shared_ptr<TermSession> TabCenter::session(const QUuid& id) const
{
    return m_sessions.value(id);
}

std::shared_ptr<TermSession> TabCenter::session(const QWidget* window) const
{
    if (!window)
        return nullptr;
    // An adopted window decides alone: the view's own window is compared only for a session that
    // has no adopted window, or whose adopted window has been destroyed and so reads as null here.
    for (const std::shared_ptr<TermSession>& session : all()) {
        if (const QWidget* adopted = m_windowOf.value(session->id())) {
            if (adopted == window)
                return session;
        } else if (session->view() && session->view()->window() == window) {
            return session;
        }
    }
    return nullptr;
}

WindowKeyboard* TabCenter::keyboard(const TermSession& session) const
{
    return m_keyboardOf.value(session.id());
}

QWidget* TabCenter::window(const TermSession& session) const
{
    if (QWidget* adopted = m_windowOf.value(session.id()))
        return adopted;
    return session.view() ? session.view()->window() : nullptr;
}

QUuid TabCenter::groupID(const TermSession& session) const
{
    return m_groups.groupOf(session.id());
}

QList<std::shared_ptr<TermSession>> TabCenter::members(const QUuid& group) const
{
    QList<std::shared_ptr<TermSession>> out;
    for (const QUuid& id : m_groups.members(group))
        if (const std::shared_ptr<TermSession> session = m_sessions.value(id))
            out.append(session);
    return out;
}

std::optional<QUuid> TabCenter::selectedIn(const QUuid& group) const
{
    return m_groups.selectedIn(group);
}

QList<TabCenter::StripItem> TabCenter::stripItems(const TermSession& session) const
{
    QList<std::shared_ptr<TermSession>> list = members(groupID(session));
    QList<StripItem> items;
    const auto item = [&session](const TermSession& member) {
        return StripItem{member.id(), member.displayTitle(), member.ctx().displayCwd(), member.id() == session.id(),
                         member.customName().has_value()};
    };
    // A session that belongs to no group still gets one chip, its own, so a strip is never empty.
    if (list.isEmpty()) {
        items.append(item(session));
        return items;
    }
    for (const std::shared_ptr<TermSession>& member : list)
        items.append(item(*member));
    return items;
}

SessionContext* TabCenter::Shells::focused() const
{
    // The raw pointer outlives the temporary shared pointer because current() returns only
    // sessions that the registry itself holds.
    return &m_center.current()->ctx();
}

QList<ShellSessions::Session*> TabCenter::Shells::all() const
{
    QList<Session*> out;
    for (const std::shared_ptr<TermSession>& session : m_center.all())
        out.append(session.get());
    return out;
}

// ---- sessions and tabs ------------------------------------------------------------------------------

void TabCenter::registerSession(const std::shared_ptr<TermSession>& session)
{
    if (!session)
        return;
    const QUuid id = session->id();
    const bool known = m_sessions.contains(id);
    // Only the first registration of a session other than the main one takes the pending values,
    // so a repeated call for an older tab cannot steal them. The directory acts as the flag:
    // command, environment and hold are handed over only when it is set, and all are emptied so
    // that the next tab does not inherit them.
    if (!known && !session->isMain() && m_pendingCwd) {
        session->ctx().setCwd(*m_pendingCwd);
        m_pendingCwd.reset();
        session->setCommand(std::exchange(m_pendingCommand, {}), std::exchange(m_pendingEnvironment, {}),
                            std::exchange(m_pendingHold, false));
    }
    m_groups.add(id);
    m_sessions.insert(id, session);
    installKeyObserver();
    // Set on each call, since the view may have been made after the session was first registered.
    // The callback holds the session weakly so that it does not keep it alive, and reports the
    // chord as taken once the session is gone.
    if (TerminalView* view = session->view())
        view->setChordTaken([this, weak = std::weak_ptr<TermSession>(session)](const QString& command) {
            const std::shared_ptr<TermSession> s = weak.lock();
            return !s || takesChord(*s, command);
        });
    // One watch per session: without this check each repeated registration would add a connection,
    // and one directory change would restyle the window several times.
    if (!m_cwdWatch.contains(id)) {
        const std::weak_ptr<TermSession> weak = session;
        m_cwdWatch.insert(id, connect(&session->ctx(), &SessionContext::cwdChanged, this, [this, weak] {
                              const std::shared_ptr<TermSession> s = weak.lock();
                              if (!s)
                                  return;
                              // Both branches refresh the strips, because styleTab() itself ends
                              // in bump().
                              if (QWidget* w = window(*s))
                                  styleTab(w, *s);
                              else
                                  bump();
                          }));
    }
    bump();
}

QUuid TabCenter::currentID() const
{
    return current()->id();
}

void TabCenter::refreshCurrent()
{
    const std::shared_ptr<TermSession> now = current();
    if (m_announcedID != now->id()) {
        m_announcedID = now->id();
        emit currentIDChanged();
    }
}

void TabCenter::bump()
{
    if (m_bumpQueued)
        return;
    m_bumpQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signals go out, so a bump() made by one of their listeners queues
            // another refresh instead of being lost.
            m_bumpQueued = false;
            refreshCurrent();
            ++m_stripRevision;
            emit stripRevisionChanged();
        },
        Qt::QueuedConnection);
}

void TabCenter::styleTab(QWidget* window, TermSession& session)
{
    if (window) {
        const QVariant stored = m_shellSetup.ud().object(ShellSetup::themeKey);
        // The type is checked first because QVariant would turn a stored number such as 5 into the
        // string "5" and look that up as a theme.
        const QString themeID = stored.typeId() == QMetaType::QString ? stored.toString() : ShellSetup::defaultThemeID;
        const CyberTheme theme = themeOf(session, themeID);
        window->setWindowTitle(session.displayTitle());
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, theme.bgColor());
        window->setPalette(palette);
    }
    bump();
}

void TabCenter::restyleAll()
{
    for (const std::shared_ptr<TermSession>& session : all())
        if (session->view())
            styleTab(window(*session), *session);
}

void TabCenter::rename(const QUuid& id, const std::optional<QString>& name)
{
    const std::shared_ptr<TermSession> target = session(id);
    if (!target)
        return;
    target->setCustomName(TabName::clean(name));
    // Only an edit of this same tab ends; a rename in progress on another tab stays open.
    if (m_renamingID == id)
        setRenamingID(std::nullopt);
    if (QWidget* w = window(*target))
        styleTab(w, *target);
    else
        bump();
}

void TabCenter::beginRename(const QUuid& id)
{
    if (m_sessions.contains(id))
        setRenamingID(id);
}

void TabCenter::newTab()
{
    const std::shared_ptr<TermSession> now = current();
    QWidget* host = window(*now);
    if (!host)
        host = m_mainWindow;
    // A tab window asked for a moment ago may not be on screen yet (a GL view sets up first): it is the
    // host all the same. Only a window the user hid brings the main window back.
    m_pendingTabHost = (host && !hiddenByUs(*host)) ? host : nullptr;
    if (!m_pendingTabHost) {
        requestMainWindow();
        m_pendingTabHost = m_mainWindow.data();
    }
    // The pending values must be complete before the signal below, as a directly connected
    // listener can register the new session during the emit. Command, environment and hold are
    // reset so that a leftover from an earlier request does not run in a plain tab.
    m_pendingCwd = now->ctx().cwd();
    m_pendingCommand.clear();
    m_pendingEnvironment.reset();
    m_pendingHold = false;
    emit tabRequested(QUuid::createUuid());
}

void TabCenter::requestMainWindow()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&TabCenter::mainWindowRequested)))
        emit mainWindowRequested();
    else if (m_mainWindow)
        m_mainWindow->show();
}

void TabCenter::select(const QUuid& id)
{
    if (const std::shared_ptr<TermSession> target = session(id))
        show(*target);
}

void TabCenter::selectTab(int delta)
{
    const std::shared_ptr<TermSession> now = current();
    const QList<std::shared_ptr<TermSession>> list = members(groupID(*now));
    if (list.size() < 2)
        return;
    // Positions count within the current tab's group alone, so stepping never leaves for a window
    // of another group.
    const qsizetype at = list.indexOf(now);
    if (at < 0)
        return;
    show(*list[TabRules::step(at, list.size(), delta)]);
}

void TabCenter::selectTabNumber(int digit)
{
    const QList<std::shared_ptr<TermSession>> list = members(groupID(*current()));
    if (const std::optional<int> at = TabSwitch::index(digit, int(list.size())))
        show(*list[*at]);
}

bool TabCenter::takesChord(const TermSession& session, const QString& command) const
{
    // Titles count from 0 and digits from 1, so the title at position 3 asks for digit 4. In a
    // group of three tabs that digit has no tab, and the chord is not taken. A command that is not
    // among the titles gives -1 and is always taken.
    const qsizetype at = TabSwitch::menuTitles().indexOf(command);
    return at < 0 || TabSwitch::index(int(at) + 1, int(members(groupID(session)).size())).has_value();
}

void TabCenter::closeTab(const QUuid& id)
{
    const std::shared_ptr<TermSession> target = session(id);
    if (!target)
        return;
    if (target->isMain()) {
        // Runs before the window closes, because a neighbour takes the main window's place only
        // while that window is still shown.
        mainWillHide();
        // Through the window's own close (which hides it) so that whoever watches it go hears of it.
        if (m_mainWindow)
            m_mainWindow->close();
    } else if (QPointer<QWidget> w = window(*target)) {
        // A refusal leaves everything as it was. The window is held by a QPointer because close()
        // may delete it, which the check after it has to notice.
        if (!agreeToCloseWindow(target, CloseConfirmation::Noun::Tab, w))
            return;
        w->close(); // a tab window forgets its session as it closes
        if (!w || !w->isVisible())
            close(*target); // and if nothing watched the window, the tab goes all the same
    } else {
        close(*target);
    }
    bump();
}

void TabCenter::commandEnded(const QUuid& id)
{
    const std::shared_ptr<TermSession> target = session(id);
    if (!target)
        return;
    if (m_runEndsWithLastWindow && !windowStaysAfterClosing(*target)) {
        const QList<std::shared_ptr<TermSession>> sessions = all();
        const bool othersRun = std::any_of(sessions.begin(), sessions.end(), [&](const auto& other) {
            return other != target && other->foregroundProgram();
        });
        // With the main window visible again, closeTab() finds that a terminal window stays, and
        // so its question covers this tab alone and not every session.
        if (othersRun)
            requestMainWindow();
    }
    closeTab(id);
}

void TabCenter::close(TermSession& session)
{
    const QUuid id = session.id();
    if (session.isMain() || !m_sessions.contains(id))
        return;
    const std::shared_ptr<TermSession> keep = m_sessions.value(id); // alive until this returns

    // Selection, window, geometry and neighbour are read before the removals below, which erase
    // what they are derived from. With tabs A and B in a group and B selected, closing B shows A
    // at B's geometry.
    const bool wasSelected = m_groups.isSelected(id);
    QWidget* w = window(session);
    const std::optional<QRect> frame = w ? std::optional(w->geometry()) : std::nullopt;
    const std::optional<QUuid> next = m_groups.neighbour(id);
    const std::shared_ptr<TermSession> neighbour = next ? m_sessions.value(*next) : nullptr;

    // Removed before the shell is hung up and a neighbour shown, so look-ups made meanwhile no
    // longer find this session, and a second close() returns at the check above.
    m_sessions.remove(id);
    m_agreedClose.remove(id);
    m_groups.remove(id);
    m_windowOf.remove(id);
    m_keyboardOf.remove(id);
    disconnect(m_cwdWatch.take(id));

    hangUp(session);
    // Only the selected tab leaves a gap on screen; when a hidden one closes, no window has to
    // appear.
    if (wasSelected && neighbour)
        show(*neighbour, frame);
    else
        sharePlaces();
    // Announced at once and not through the queued bump(), so listeners do not keep the id of a
    // closed session until the next turn of the event loop.
    if (m_announcedID == id)
        refreshCurrent();
    bump();
}

bool TabCenter::agreeToClose(const QList<std::shared_ptr<TermSession>>& sessions, CloseConfirmation::Noun noun,
                             QWidget* parent)
{
    QList<std::shared_ptr<TermSession>> unasked;
    for (const std::shared_ptr<TermSession>& session : sessions)
        if (session && !m_agreedClose.contains(session->id()))
            unasked << session;
    // In the colours of the first pane it is about.
    std::optional<CyberTheme> theme;
    // Stops at the first pane found while climbing from each view; with no pane at all the
    // question gets a null theme.
    for (const std::shared_ptr<TermSession>& session : unasked)
        for (QWidget* w = session ? session->view() : nullptr; w && !theme; w = w->parentWidget())
            if (const auto* pane = qobject_cast<const TerminalPane*>(w))
                theme = pane->theme();
    const QList<CloseConfirmation::Running> running =
        CloseConfirmation::running(unasked, [this](const TermSession& s) { return placeOf(s); });
    // The count covers all the sessions being closed, while the list of running programs leaves
    // out those already agreed to.
    if (!CloseConfirmation::confirm(parent, int(sessions.size()), noun, running, theme ? &*theme : nullptr))
        return false;
    // Agreement is recorded for idle sessions too, and lasts until close() removes it. After a
    // refusal nothing is recorded, so the next attempt asks again.
    for (const std::shared_ptr<TermSession>& session : sessions)
        if (session)
            m_agreedClose.insert(session->id());
    return true;
}

bool TabCenter::agreedToClose(const QList<std::shared_ptr<TermSession>>& sessions) const
{
    for (const std::shared_ptr<TermSession>& session : sessions)
        if (session && !m_agreedClose.contains(session->id()) && session->foregroundProgram())
            return false;
    return true;
}

bool TabCenter::agreeToCloseWindow(const std::shared_ptr<TermSession>& session, CloseConfirmation::Noun noun,
                                   QWidget* parent)
{
    if (!session)
        return true;
    // Asked now, while the window is there to ask over: once it has gone the run ends, and a Cancel
    // then would leave the programs with no window.
    if (m_runEndsWithLastWindow && !windowStaysAfterClosing(*session))
        return agreeToClose(all(), CloseConfirmation::Noun::Window, parent);
    if (session->isMain())
        return true; // it only hides; its shell runs on
    return agreeToClose({session}, noun, parent);
}

bool TabCenter::windowStaysAfterClosing(const TermSession& session) const
{
    QWidget* own = session.isMain() ? m_mainWindow.data() : window(session);
    if (!own || !own->isVisible())
        return true; // nothing on screen changes
    if (members(groupID(session)).size() > 1)
        return true; // a neighbour takes its place
    // The main window is checked through its own pointer because window() gives null for a main
    // session that has neither an adopted window nor a view.
    if (m_mainWindow && m_mainWindow != own && m_mainWindow->isVisible())
        return true;
    for (const std::shared_ptr<TermSession>& other : all())
        if (QWidget* w = window(*other); w && w != own && w->isVisible())
            return true;
    return false;
}

QString TabCenter::placeOf(const TermSession& session) const
{
    if (session.isMain())
        return m_mainWindow && m_mainWindow->isVisible() ? QStringLiteral("the main window")
                                                         : QStringLiteral("the hidden main window");
    return QStringLiteral("the window \u201C%1\u201D").arg(session.displayTitle());
}

void TabCenter::hangUp(TermSession& session)
{
    // Emptied before the signal can end the shell, so that no restart action is left on a session
    // being taken down.
    session.setRestartAction({});
    TerminalView* view = session.view();
    if (!view)
        return;
    const qint64 pid = view->childPid();
    // The check matters because kill() with 0 signals the caller's whole process group, and with
    // -1 every process it may signal.
    if (pid > 0)
        ::kill(pid_t(pid), SIGHUP);
    // A shell that ignores the hang-up is killed; then the view goes, and with it the pty. The engine
    // reaps the child either way, so nothing is left behind.
    QTimer::singleShot(closeGraceMs, view, [view, pid] {
        // The view is the timer's context, so if it is destroyed within the 600 ms this never runs
        // and the captured pointer is not used. Comparing the pid again avoids killing an
        // unrelated process that was given the number later, and signal 0 only tests that the
        // process exists.
        if (pid > 0 && view->childPid() == pid && ::kill(pid_t(pid), 0) == 0) {
            qInfo("QuorTerm: close — shell %d still alive, SIGKILL", int(pid));
            ::kill(pid_t(pid), SIGKILL);
        }
        view->deleteLater();
    });
}
