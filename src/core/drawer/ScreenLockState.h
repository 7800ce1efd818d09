#pragma once
// The screen-lock pause for the views: `locked` mirrors the monitor's paused flag. With Idle-Zero on,
// a locked state makes every drawer slot inactive and counts as idle.
#include <QObject>
#include <QPointer>
#include <QUuid>

class ScreenLockMonitor;

class ScreenLockState : public QObject {
    Q_OBJECT
public:
    // Starts as the monitor is now (locked when it is already paused).
    explicit ScreenLockState(ScreenLockMonitor& monitor, QObject* parent = nullptr);
    ~ScreenLockState() override;

    bool locked() const { return m_locked; }

signals:
    void lockedChanged(bool locked);

private:
    void setLocked(bool locked);

    bool m_locked = false;
    QPointer<ScreenLockMonitor> m_monitor;
    QUuid m_listener;
};
