/*
 * Turns D-Bus signals from logind and the desktop's screen saver into the signals of
 * ScreenLockSignals. start() subscribes on each connected bus and asks logind for the session; the
 * answer leads through followSession() to that session's own subscriptions and a first read of its
 * properties. Each asynchronous call is counted in m_pending by track() and taken off again by
 * finishStep(), and ready() goes out once, when the count reaches zero after start() has finished.
 * LockedHint and Active are cached, so a repeated value is not announced again.
 */
#include "platform/DBusScreenLockSignals.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMetaObject>
#include <optional>
#include <unistd.h>

namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kLockedHint = QStringLiteral("LockedHint");
const QString kActive = QStringLiteral("Active");

// Long enough for a busy logind, short enough that a hung one costs nothing visible.
constexpr int kCallTimeoutMs = 1000;

struct ScreenSaver {
    const char* path;
    const char* interface;
};

// KDE announces on both freedesktop paths, GNOME on its own; a repeat is harmless.
constexpr ScreenSaver kScreenSavers[] = {
    {"/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/ScreenSaver", "org.freedesktop.ScreenSaver"},
    {"/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"},
};

// None means the name is absent or its value is not a bool; applySessionProperties() then keeps
// the cached value instead of taking it as false.
std::optional<bool> boolProperty(const QVariantMap& properties, const QString& name)
{
    const auto it = properties.find(name);
    if (it == properties.end())
        return std::nullopt;
    QVariant value = it.value();
    // A value still wrapped in a QDBusVariant would fail the type check below.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

} // namespace

DBusScreenLockSignals::DBusScreenLockSignals(const QDBusConnection& system, const QDBusConnection& session,
                                             QObject* parent)
    : ScreenLockSignals(parent), m_system(system), m_session(session)
{
    start();
}

DBusScreenLockSignals::~DBusScreenLockSignals() = default;

DBusScreenLockSignals* DBusScreenLockSignals::create(QObject* parent)
{
    const QDBusConnection system = QDBusConnection::systemBus();
    const QDBusConnection session = QDBusConnection::sessionBus();
    static bool told = false;
    if (!system.isConnected() && !session.isConnected() && !told) {
        told = true;
        qInfo("QuorTerm: screen lock — no system or session bus; the screen counts as unlocked");
    }
    return new DBusScreenLockSignals(system, session, parent);
}

void DBusScreenLockSignals::start()
{
    if (m_system.isConnected()) {
        m_system.connect(kLogin1, kLogin1Path, kManager, QStringLiteral("PrepareForSleep"), this,
                         SLOT(onPrepareForSleep(bool)));
        resolveSession();
        barrier(m_system);
    }
    if (m_session.isConnected()) {
        // Any sender: the screen saver's owner differs between desktops.
        for (const ScreenSaver& saver : kScreenSavers)
            m_session.connect(QString(), QString::fromLatin1(saver.path), QString::fromLatin1(saver.interface),
                              QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActive(bool)));
        barrier(m_session);
    }
    // finishStep() holds ready() back until this is set, so the count cannot announce readiness
    // while calls are still being added above.
    m_started = true;
    // With both buses down nothing was sent, so no finishStep() will come. The signal is queued
    // because start() runs inside the constructor, before anyone can have connected to it.
    if (m_pending == 0) {
        m_ready = true;
        QMetaObject::invokeMethod(this, &DBusScreenLockSignals::ready, Qt::QueuedConnection);
    }
}

// Each tracked watcher needs a finished handler that calls finishStep() exactly once, on errors
// too, or ready() never comes.
void DBusScreenLockSignals::track(QDBusPendingCallWatcher* watcher)
{
    ++m_pending;
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
}

void DBusScreenLockSignals::finishStep()
{
    --m_pending;
    // Later property reads raise the count and bring it back to zero; m_ready keeps them from
    // emitting ready() again.
    if (m_started && m_pending == 0 && !m_ready) {
        m_ready = true;
        emit ready();
    }
}

// A round trip to the bus daemon: it answers only after it has taken every match rule sent before, so
// once the answer is in no signal can slip past a subscription.
void DBusScreenLockSignals::barrier(QDBusConnection& connection)
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, kCallTimeoutMs), this);
    track(watcher);
    // The reply is not checked: an error or a time-out ends the step as well, so a silent bus
    // cannot hold ready() back for good.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this] { finishStep(); });
}

void DBusScreenLockSignals::resolveSession()
{
    // The session this program runs in: named by the environment when the session manager set it,
    // else the one logind finds for our process.
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogin1, kLogin1Path, kManager,
                                       id.isEmpty() ? QStringLiteral("GetSessionByPID") : QStringLiteral("GetSession"));
    // The argument's D-Bus type has to match the method: GetSessionByPID takes an unsigned 32-bit
    // number, GetSession a string.
    if (id.isEmpty())
        call << quint32(::getpid());
    else
        call << id;
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call, kCallTimeoutMs), this);
    track(watcher);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<QDBusObjectPath> reply = *done;
        if (reply.isError())
            qInfo("QuorTerm: screen lock — no logind session (%s); following the screen saver only",
                  qPrintable(reply.error().message()));
        else
            followSession(reply.value().path());
        // Must follow followSession(), which adds two calls: with only this one outstanding,
        // m_pending goes 1, 3, then 2 here. Finishing first would reach 0 and emit ready() before
        // the session's properties are in.
        finishStep();
    });
}

void DBusScreenLockSignals::followSession(const QString& path)
{
    m_sessionPath = path;
    // Subscribing comes before reading, so a change in between still arrives as a signal.
    m_system.connect(kLogin1, path, kSession, QStringLiteral("Lock"), this, SLOT(onLock()));
    m_system.connect(kLogin1, path, kSession, QStringLiteral("Unlock"), this, SLOT(onUnlock()));
    m_system.connect(kLogin1, path, kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
    readSessionProperties();
    barrier(m_system);
}

void DBusScreenLockSignals::readSessionProperties()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kLogin1, m_sessionPath, kProperties, QStringLiteral("GetAll"));
    call << kSession;
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call, kCallTimeoutMs), this);
    track(watcher);
    // The first answer only fills in what sessionLocked() reports: the program starts running whatever
    // the screen's state. Later answers are changes and are announced.
    const bool announce = m_ready;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, announce](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<QVariantMap> reply = *done;
        // After an error the cached values stay; before any successful read that means unlocked
        // and active.
        if (!reply.isError())
            applySessionProperties(reply.value(), announce);
        finishStep();
    });
}

void DBusScreenLockSignals::applySessionProperties(const QVariantMap& properties, bool announce)
{
    if (const auto locked = boolProperty(properties, kLockedHint); locked && *locked != m_lockedHint) {
        // Stored before the signal goes out, so a slot that asks sessionLocked() gets the new
        // value.
        m_lockedHint = *locked;
        if (announce)
            emit screenLocked(*locked);
    }
    // The sense flips here: Active going from true to false emits sessionInactive(true).
    if (const auto active = boolProperty(properties, kActive); active && *active != m_active) {
        m_active = *active;
        if (announce)
            emit sessionInactive(!*active);
    }
}

// Leaves m_lockedHint alone, as onUnlock() does: sessionLocked() follows LockedHint only. One lock
// can therefore emit screenLocked(true) twice, here and when the hint changes.
void DBusScreenLockSignals::onLock()
{
    emit screenLocked(true);
}

void DBusScreenLockSignals::onUnlock()
{
    emit screenLocked(false);
}

// logind sends true before the machine sleeps and false after it wakes.
void DBusScreenLockSignals::onPrepareForSleep(bool start)
{
    emit systemAsleep(start);
}

void DBusScreenLockSignals::onScreenSaverActive(bool active)
{
    emit screensAsleep(active);
}

void DBusScreenLockSignals::onSessionProperties(const QString& interface, const QVariantMap& changed,
                                                const QStringList& invalidated)
{
    // The subscription covers the whole object, so changes to its other interfaces arrive here
    // too.
    if (interface != kSession)
        return;
    applySessionProperties(changed, true);
    // An invalidated property is named without its new value, so it has to be fetched. Before
    // ready() this read is silent and delays ready() until it is answered.
    if (invalidated.contains(kLockedHint) || invalidated.contains(kActive))
        readSessionProperties();
}
