#pragma once
// One paused flag for "nobody can see the program": the screen is locked, the displays sleep, the
// machine goes to sleep or the session is switched away. Any cause pauses at once; the pause ends 2 s
// after the last cause cleared, and only once the login session no longer reports its screen locked.
// Listeners hear true when the pause begins and false when it ends, alternating.
//
//   running --any cause--> paused --last cause clears--> paused, resume pending (2 s)
//      ^                     ^                               |        |
//      |                     +-------- a cause begins -------+        |
//      +------------- no cause, session unlocked ---------------------+
//                     (session still locked: ask again 2 s later)
//
// Main thread only.
#include "core/drawer/TaskTimer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <bitset>
#include <functional>
#include <memory>

class ScreenLockSignals;

class ScreenLockMonitor : public QObject {
    Q_OBJECT
public:
    enum class Reason { screenLocked, screensAsleep, systemAsleep, sessionInactive };
    using Listener = std::function<void(bool paused)>;

    static constexpr double resumeDelay = 2.0;

    // The application makes one on the platform's lock signals at launch. Follows `source` when given
    // (not owned) and asks it whether the session is still locked. Starts running whatever the
    // screen's state.
    explicit ScreenLockMonitor(ScreenLockSignals* source, TaskTimer::Factory timers = {}, QObject* parent = nullptr);
    ~ScreenLockMonitor() override;

    // A cause begins (true) or ends (false). Every event goes through here.
    void set(Reason reason, bool active);

    bool isPaused() const { return m_isPaused; }
    // The causes active now, in declaration order.
    QList<Reason> reasons() const;
    bool resumePending() const;

    // Whether the login session still reports its screen locked; asked before a pause ends.
    std::function<bool()> sessionLockedNow;

    QUuid addListener(Listener listener);
    void removeListener(const QUuid& key);

private:
    void resume();
    void notify(bool paused);

    std::bitset<4> m_reasons;
    bool m_isPaused = false;
    std::unique_ptr<TaskTimer> m_resumeWork;
    QHash<QUuid, Listener> m_listeners;
};
