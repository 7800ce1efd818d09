#pragma once
// The screen-lock signals of a Linux desktop:
//   system bus, logind:  Session.Lock / Session.Unlock and the LockedHint property -> screenLocked
//                        Session's Active property                                   -> sessionInactive
//                        Manager.PrepareForSleep                                     -> systemAsleep
//   session bus:         org.freedesktop.ScreenSaver (and GNOME's) ActiveChanged     -> screensAsleep
// Every call to the buses is asynchronous with a short time-out; a bus that is missing simply sends
// nothing. sessionLocked() answers from the last LockedHint that logind reported.
#include "platform/ScreenLockSignals.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QDBusPendingCallWatcher;

class DBusScreenLockSignals : public ScreenLockSignals {
    Q_OBJECT
public:
    // Either connection may be disconnected.
    DBusScreenLockSignals(const QDBusConnection& system, const QDBusConnection& session, QObject* parent = nullptr);
    ~DBusScreenLockSignals() override;

    // On the process's own buses. Says once in the log when neither bus is there: the screen then
    // always counts as unlocked.
    static DBusScreenLockSignals* create(QObject* parent = nullptr);

    bool sessionLocked() const override { return m_lockedHint; }

    // The logind session followed, once logind has named it; empty before or without one.
    const QString& sessionPath() const { return m_sessionPath; }
    // Every subscription is in place at its bus and logind's first answers are in (or have failed).
    bool isReady() const { return m_ready; }

signals:
    void ready();

private slots:
    void onLock();
    void onUnlock();
    void onPrepareForSleep(bool start);
    void onScreenSaverActive(bool active);
    void onSessionProperties(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void start();
    void resolveSession();
    void followSession(const QString& path);
    void readSessionProperties();
    void applySessionProperties(const QVariantMap& properties, bool announce);
    void barrier(QDBusConnection& connection);
    void track(QDBusPendingCallWatcher* watcher);
    void finishStep();

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_sessionPath;
    bool m_lockedHint = false;
    bool m_active = true;
    int m_pending = 0;
    bool m_started = false;
    bool m_ready = false;
};
