#pragma once
// The registry of sessions, tabs, tab windows and window groups. Every tab is a window of its own; a
// window group is a set of windows that share one frame, of which only the selected member is shown,
// and every window draws its group's members as chips. "Which session?" has two answers: current(),
// the one the user works in (menus, the palette, the session log, the prompt code and toasts about no
// tab in particular act on it and its model), and mainSession(), the main window's.
//
// The groups themselves, without windows, are a TabGroups model (order, group of each session, selected
// member of each group); beside it, by session id: sessions (strong), windowOf (weak), cwdWatch.
//
// Refreshes are coalesced: any number of bump() calls in one turn of the event loop lead to one
// refreshCurrent() and one increment of stripRevision. Main thread only.
#include "core/shell/SessionContext.h"
#include "core/term/ShellSessions.h"
#include "core/term/ShellSetup.h"
#include "core/term/TabGroups.h"
#include "ui/term/CloseConfirmation.h"
#include "ui/term/TabHandOver.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class ActiveWindow;
class Defaults;
class GroupPlace;
class QWidget;
class TermSession;
class WindowKeyboard;

class TabCenter : public QObject {
    Q_OBJECT
public:
    // One chip of a tab strip.
    struct StripItem {
        QUuid id;
        QString title;   // the display title
        QString tooltip; // the working directory, home as "~"
        bool active = false;
        bool renamed = false;
        bool operator==(const StripItem&) const = default;
    };

    // A registry around `main`, or around a main session of its own when none is given, on `defaults`;
    // `activeWindow` (which outlives it) says which window is key. The application owns one and hands it
    // to every window; its shell setup reaches the shells.
    TabCenter(Defaults& defaults, ActiveWindow& activeWindow, std::shared_ptr<TermSession> main = nullptr,
              QObject* parent = nullptr);
    ~TabCenter() override;

    // ---- published ----
    QUuid currentID() const;
    int stripRevision() const { return m_stripRevision; }
    const std::optional<QUuid>& renamingID() const { return m_renamingID; }
    void setRenamingID(const std::optional<QUuid>& id);

    // The window whose group the next adopted tab window joins; none: a group of its own. Set by a new
    // tab's request, taken by the window that adopts it.
    QWidget* pendingTabHost() const { return m_pendingTabHost; }
    void setPendingTabHost(QWidget* host) { m_pendingTabHost = host; }
    // The main window, and bringing it back: mainWindowRequested() when someone listens (the
    // application), else the window is shown.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* mainWindow() const { return m_mainWindow; }
    void requestMainWindow();

    // ---- look-ups ----
    // The session the user works in, never none: the key window's while the application is active (a
    // key window showing no session, such as the settings, does not count), else the one last shown or
    // made key while its view lives, else the main one. Asked afresh each time, as is currentID(), its id.
    std::shared_ptr<TermSession> current() const;
    // The session of the main window, made with the registry and never closed.
    const std::shared_ptr<TermSession>& mainSession() const { return m_main; }
    QList<std::shared_ptr<TermSession>> all() const;
    std::shared_ptr<TermSession> session(const QUuid& id) const;
    // The session a window shows: its adopted window, else the window its terminal view sits in.
    std::shared_ptr<TermSession> session(const QWidget* window) const;
    QWidget* window(const TermSession& session) const;
    // The keeper of the keyboard of the session's window; none for a window adopted without one.
    WindowKeyboard* keyboard(const TermSession& session) const;
    QUuid groupID(const TermSession& session) const;
    QList<std::shared_ptr<TermSession>> members(const QUuid& group) const;
    std::optional<QUuid> selectedIn(const QUuid& group) const;
    QList<StripItem> stripItems(const TermSession& session) const;
    const std::optional<QString>& pendingCwd() const { return m_pendingCwd; }
    // The sessions as the prompt code sees them.
    ShellSessions& shells() { return m_shells; }
    // What every shell of the registry starts with, and how prompt changes reach them.
    ShellSetup& shellSetup() { return m_shellSetup; }
    // Which window is key, for the sessions' shell bridges.
    ActiveWindow& activeWindow() const { return m_activeWindow; }

    // ---- sessions and tabs ----
    // Enters a session (safe to repeat); called when its terminal view is made and when its window opens.
    void registerSession(const std::shared_ptr<TermSession>& session);
    void refreshCurrent();
    void bump();
    // Titles a window for its session and refreshes the strips.
    void styleTab(QWidget* window, TermSession& session);
    void restyleAll();
    void rename(const QUuid& id, const std::optional<QString>& name);
    void beginRename(const QUuid& id);
    void newTab();
    void select(const QUuid& id);
    void selectTab(int delta);
    // The numbered tab items: digit 1 to 8 by position in the current group, 9 the last; nothing when
    // the group has no such tab.
    void selectTabNumber(int digit);
    // Whether the window of `session` takes the chord of ShortcutTable's `command` now: a tab digit only
    // when the window has more than one tab and that tab exists, every other chord always.
    bool takesChord(const TermSession& session, const QString& command) const;
    // A chip's close: the main window hides; any other tab's window closes.
    void closeTab(const QUuid& id);
    // A command window's command ended: its window closes, as the user did not. Where that would end the
    // run while programs still run in hidden windows, the main window comes back first, so nothing asks.
    void commandEnded(const QUuid& id);
    // Forgets a session whose window closes or whose view goes, and ends its shell: SIGHUP now, SIGKILL
    // after a grace period for a shell that stays, then the terminal and its pty go; the child is reaped.
    // The main session is never closed; a second call does nothing.
    void close(TermSession& session);
    // Asks once before closing `sessions` while a program other than the shell runs in one that was not
    // agreed to already; true to go on, and then none of them is asked about again.
    bool agreeToClose(const QList<std::shared_ptr<TermSession>>& sessions, CloseConfirmation::Noun noun,
                      QWidget* parent);
    // The same before `session`'s window closes, asked over it while it is still on screen: about its own
    // program (the main window only hides, so about nothing), or, when it is the last terminal window
    // on screen and the run ends with it, about every session's, hidden windows included.
    bool agreeToCloseWindow(const std::shared_ptr<TermSession>& session, CloseConfirmation::Noun noun, QWidget* parent);
    // Whether closing `sessions` would ask nothing: no program runs in one not agreed to already.
    bool agreedToClose(const QList<std::shared_ptr<TermSession>>& sessions) const;
    // Whether the run ends once no terminal window is on screen (there is no tray to come back through).
    void setRunEndsWithLastWindow(bool ends) { m_runEndsWithLastWindow = ends; }
    // Whether closing `session`'s window leaves a terminal window on screen: another one, or a neighbour
    // in its place; true too when its window is not on screen.
    bool windowStaysAfterClosing(const TermSession& session) const;
    // Where a session's terminal is, for the close question: "the main window", "the window “~”".
    QString placeOf(const TermSession& session) const;

    // ---- windows ----
    // Takes a window into the registry for its session: into the pending host's group, or a group of its own.
    // `keyboard` is the window's keyboard keeper (none: a window without one), which shows and switches
    // of tabs give the keyboard back through.
    void adopt(QWidget* window, const std::shared_ptr<TermSession>& session, WindowKeyboard* keyboard = nullptr);
    // Shows a session's window as its group's selected member (optionally at `frame`); the others hide
    // once it has the keyboard.
    void show(TermSession& session, const std::optional<QRect>& frame = std::nullopt);
    // Opens a tab window in a group of its own, in the current tab's directory.
    void newWindow();
    // The same, in `cwd` (none: the current tab's directory), running `command` in place of the login
    // shell when it is not empty: what a later start of the program asks for. The command gets
    // `environment` when there is one, and its window stays after it ends when `hold` is set.
    void newWindow(const std::optional<QString>& cwd, const QStringList& command,
                   const std::optional<QStringList>& environment = std::nullopt, bool hold = false);
    // Every window becomes a tab of the current window's group; only the current one stays on screen.
    void mergeAll();
    // The current tab leaves its group for one of its own, 30 px right of and below where it was; its
    // neighbour takes its place.
    void moveTabToNewWindow();
    // The main window is about to hide: it leaves its group, and a neighbour takes its place when it was shown.
    void mainWillHide();
    void mainShown();
    // A window became key (the window system's notification ends here): its session becomes the last
    // active one and, when another member of its group was on screen, the selected one.
    void windowActivated(QWidget* window);

    static constexpr int closeGraceMs = 600;

    // How the screen and the keyboard pass between the windows of a group.
    TabHandOver& handOver() { return m_handOver; }

signals:
    // A new tab window is wanted (for the pending host, directory and command); whoever can make tab
    // windows listens. Nobody listening: nothing opens.
    void tabRequested(const QUuid& id);
    void mainWindowRequested();
    void currentIDChanged();
    void stripRevisionChanged();
    void renamingIDChanged();

private:
    class Shells : public ShellSessions {
    public:
        explicit Shells(TabCenter& center) : m_center(center) {}
        QList<Session*> all() const override;
        SessionContext* focused() const override;

    private:
        TabCenter& m_center;
    };

    void installKeyObserver();
    // Whether `window` is again its group's selected member.
    bool selectedWindow(const QWidget& window) const;
    // Shown once and hidden since; a window still setting up (a GL view first) has never been shown.
    static bool hiddenByUs(const QWidget& window);
    QWidget* keyWindow() const;
    void hangUp(TermSession& session);
    // Hands every group's keepers the group's one place, after groups formed, split or merged: the
    // bigger part of a group that split keeps its place, a tab that leaves for a group of its own
    // starts from its terminal.
    void sharePlaces();

    ActiveWindow& m_activeWindow;
    TabHandOver m_handOver;
    std::shared_ptr<TermSession> m_main;
    TabGroups m_groups;
    QUuid m_announcedID; // as last announced by currentIDChanged()
    QPointer<QWidget> m_pendingTabHost;
    int m_stripRevision = 0;
    std::optional<QUuid> m_renamingID;
    QHash<QUuid, std::shared_ptr<TermSession>> m_sessions;
    // The session last shown or whose window last became key: current() when no key window shows one.
    std::weak_ptr<TermSession> m_lastActive;
    QPointer<QWidget> m_mainWindow;
    bool m_keyObserver = false;
    QHash<QUuid, QMetaObject::Connection> m_cwdWatch;
    QHash<QUuid, QPointer<QWidget>> m_windowOf;
    QHash<QUuid, QPointer<WindowKeyboard>> m_keyboardOf;
    // By group; and by session, the one its keeper shares.
    QHash<QUuid, QPointer<GroupPlace>> m_placeOf;
    QHash<QUuid, QPointer<GroupPlace>> m_sharedBy;
    std::optional<QString> m_pendingCwd;
    QStringList m_pendingCommand;
    QSet<QUuid> m_agreedClose;
    bool m_runEndsWithLastWindow = false;
    std::optional<QStringList> m_pendingEnvironment;
    bool m_pendingHold = false;
    bool m_bumpQueued = false;
    Shells m_shells{*this};
    ShellSetup m_shellSetup;
};
