/*
 * Runs DBusScreenLockSignals against private bus daemons, with a fake logind on one and
 * screen-saver signals sent on the other. The fixture connects the parties in SetUp; a test then
 * sets the fake logind's state, calls start() to create the listener, and sends D-Bus signals.
 * What the listener emits is collected as text in heard, in order of arrival. The listener's
 * answers arrive through the event loop, so the tests wait with waitUntil, which runs it. The last
 * two tests cover buses that cannot be reached.
 */
#include "platform/DBusScreenLockSignals.h"

#include "FakeDesktopBus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cctype>
#include <cstdio>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Returns the process's one QCoreApplication, taking over an existing one. Qt keeps references to
// argc and argv, so they are static, and the instance is not deleted, so it outlives each test.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* const instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *instance;
}

// For answers from a real bus daemon.
bool waitUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    app();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        // Delivers pending events for up to 10 ms; without this no D-Bus message would reach the
        // listener. The sleep keeps the loop from spinning when nothing is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Returns once the bus daemon has routed everything `connection` sent before.
void flush(QDBusConnection& connection)
{
    // This call blocks until the reply. The daemon takes the messages of one connection in order,
    // so an answer to this one means the earlier ones have been handled. It says nothing about
    // other connections.
    connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                   QStringLiteral("/org/freedesktop/DBus"),
                                                   QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
}

// The fake logind is built with this path and the listener must find it. The impostor's Lock uses
// it too, so only the sender sets that signal apart.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_37");

struct LockSignals : ::testing::Test {
    FakeDesktop::PrivateBus systemBus;
    FakeDesktop::PrivateBus sessionBus;
    // Holds what went through keep(), so that TearDown can close each connection by name.
    QList<QDBusConnection> connections;
    std::unique_ptr<FakeDesktop::Logind> logind;
    // QDBusConnection has no default constructor, so these four start as unconnected handles and
    // are replaced in SetUp.
    QDBusConnection logindConnection{QString()};
    QDBusConnection saver{QString()};
    QDBusConnection systemClient{QString()};
    QDBusConnection sessionClient{QString()};
    std::unique_ptr<DBusScreenLockSignals> lockSignals;
    QStringList heard;

    void SetUp() override
    {
        app();
        ASSERT_FALSE(systemBus.address().isEmpty() || sessionBus.address().isEmpty()) << "dbus-daemon did not start";
        logindConnection = keep(systemBus.connect("logind"));
        systemClient = keep(systemBus.connect("client"));
        // A session bus of this test's own: the run's bus is shared by tests running in parallel, and their
        // screen-saver signals would be heard here.
        sessionClient = keep(sessionBus.connect("client"));
        saver = keep(sessionBus.connect("saver"));
        ASSERT_TRUE(logindConnection.isConnected() && systemClient.isConnected() && sessionClient.isConnected());
        logind = std::make_unique<FakeDesktop::Logind>(logindConnection, kSessionPath);
        ASSERT_TRUE(logind->registered());
    }

    void TearDown() override
    {
        // The listener and the fake logind were given these connections, so both are destroyed
        // before the connections are closed.
        lockSignals.reset();
        logind.reset();
        for (const QDBusConnection& connection : connections)
            QDBusConnection::disconnectFromBus(connection.name());
    }

    QDBusConnection keep(const QDBusConnection& connection)
    {
        connections.append(connection);
        return connection;
    }

    void start()
    {
        lockSignals = std::make_unique<DBusScreenLockSignals>(systemClient, sessionClient);
        const auto record = [this](const char* name) {
            return [this, name](bool value) {
                heard << QStringLiteral("%1 %2").arg(QLatin1String(name), value ? "true" : "false");
            };
        };
        // Connected before the event loop runs again, so that announcements made while the
        // listener starts up are recorded too.
        QObject::connect(lockSignals.get(), &ScreenLockSignals::screenLocked, record("screenLocked"));
        QObject::connect(lockSignals.get(), &ScreenLockSignals::screensAsleep, record("screensAsleep"));
        QObject::connect(lockSignals.get(), &ScreenLockSignals::systemAsleep, record("systemAsleep"));
        QObject::connect(lockSignals.get(), &ScreenLockSignals::sessionInactive, record("sessionInactive"));
        ASSERT_TRUE(waitUntil([this] { return lockSignals->isReady(); }));
    }
};

} // namespace

TEST_F(LockSignals, FollowsTheSessionLogindNamesAndStartsFromItsLockedHintWithoutAnnouncingIt)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> sessionId;
        QString lookup;
    };
    const Case cases[] = {
        {"named by the environment", QByteArray("7"), QStringLiteral("GetSession 7")},
        {"found by process", std::nullopt, QStringLiteral("GetSessionByPID %1").arg(::getpid())},
    };
    // The environment belongs to the whole process, so the variable is put back at the end, or
    // unset again if it was not there.
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("XDG_SESSION_ID") ? std::optional(qgetenv("XDG_SESSION_ID")) : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sessionId)
            qputenv("XDG_SESSION_ID", *c.sessionId);
        else
            qunsetenv("XDG_SESSION_ID");
        // Set before start(), so the listener meets it as the initial state and not as a change.
        logind->lockedHint = true;
        start();
        // Both rows use the same fake logind, whose lookups add up, so the latest one belongs to
        // this row.
        EXPECT_EQ(logind->lookups().last(), c.lookup);
        EXPECT_EQ(lockSignals->sessionPath(), kSessionPath);
        EXPECT_TRUE(lockSignals->sessionLocked());
        EXPECT_TRUE(heard.isEmpty());
        lockSignals.reset();
    }
    if (saved)
        qputenv("XDG_SESSION_ID", *saved);
    else
        qunsetenv("XDG_SESSION_ID");
}

namespace {

// Each case gets its own bus daemon, fake logind and listener, so a late signal of one case can never be
// heard in another.
struct SignalCase {
    const char* name;
    std::function<void(LockSignals&)> send;
    QStringList expected;
    // What sessionLocked() returns afterwards. It follows LockedHint and not the Lock and Unlock
    // signals: the row "Lock" hears "screenLocked true" and still expects false here.
    bool sessionLocked;
    bool startLocked = false;
    bool startActive = true;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

struct LockSignalCases : LockSignals, ::testing::WithParamInterface<SignalCase> {};

std::function<void(LockSignals&)> saverActive(bool active, const char* path, const char* interface)
{
    // Copies the two pointers, not their text, so path and interface must outlive the function;
    // string literals do.
    return [=](LockSignals& f) {
        FakeDesktop::sendScreenSaverActive(f.saver, active, QLatin1String(path), QLatin1String(interface));
    };
}

// Silence cannot be waited for, so a row about a signal to be ignored sends a second one that is
// heard. If the first got through, heard would hold its entry ahead of the expected one.
const SignalCase kSignalCases[] = {
    {"Lock", [](LockSignals& f) { f.logind->sendLock(); }, {"screenLocked true"}, false},
    {"Unlock", [](LockSignals& f) { f.logind->sendUnlock(); }, {"screenLocked false"}, false},
    {"LockedHint on", [](LockSignals& f) { f.logind->setLockedHint(true); }, {"screenLocked true"}, true},
    {"LockedHint again",
     [](LockSignals& f) {
         f.logind->setLockedHint(true);
         f.logind->sendUnlock();
     },
     {"screenLocked false"},
     true,
     true},
    {"LockedHint off", [](LockSignals& f) { f.logind->setLockedHint(false); }, {"screenLocked false"}, false, true},
    {"going to sleep", [](LockSignals& f) { f.logind->sendPrepareForSleep(true); }, {"systemAsleep true"}, false},
    {"waking", [](LockSignals& f) { f.logind->sendPrepareForSleep(false); }, {"systemAsleep false"}, false},
    {"session switched away", [](LockSignals& f) { f.logind->setActive(false); }, {"sessionInactive true"}, false},
    {"session back", [](LockSignals& f) { f.logind->setActive(true); }, {"sessionInactive false"}, false, false, false},
    {"freedesktop screen saver",
     saverActive(true, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"),
     {"screensAsleep true"},
     false},
    {"KDE's second path",
     saverActive(false, "/ScreenSaver", "org.freedesktop.ScreenSaver"),
     {"screensAsleep false"},
     false},
    {"GNOME's screen saver",
     saverActive(true, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"),
     {"screensAsleep true"},
     false},
    {"another session's Lock is not ours",
     [](LockSignals& f) {
         f.logind->sendLock(QStringLiteral("/org/freedesktop/login1/session/_38"));
         f.logind->sendUnlock();
     },
     {"screenLocked false"},
     false},
    {"properties of another interface",
     [](LockSignals& f) {
         f.logind->sendPropertiesChanged(QStringLiteral("org.example.Other"), {{QStringLiteral("LockedHint"), true}},
                                         {});
         f.logind->sendUnlock();
     },
     {"screenLocked false"},
     false},
    {"a Lock that does not come from logind",
     [](LockSignals& f) {
         QDBusConnection impostor = f.keep(f.systemBus.connect("impostor"));
         impostor.send(
             QDBusMessage::createSignal(kSessionPath, FakeDesktop::sessionInterface(), QStringLiteral("Lock")));
         // The impostor and logind are separate connections with no order between them. Without
         // this wait the Unlock could overtake the Lock, and the row would pass without testing
         // anything.
         flush(impostor);
         f.logind->sendUnlock();
     },
     {"screenLocked false"},
     false},
    {"a screen saver on an unknown path",
     [](LockSignals& f) {
         FakeDesktop::sendScreenSaverActive(f.saver, true, QStringLiteral("/elsewhere"));
         FakeDesktop::sendScreenSaverActive(f.saver, false);
     },
     {"screensAsleep false"},
     false},
    {"an invalidated LockedHint is read again",
     [](LockSignals& f) {
         // Changes the value without a signal. The next line names the property as invalidated but
         // carries no value, so the listener has to ask for it.
         f.logind->lockedHint = true;
         f.logind->sendPropertiesChanged(FakeDesktop::sessionInterface(), {}, {QStringLiteral("LockedHint")});
     },
     {"screenLocked true"},
     true},
};

} // namespace

TEST_P(LockSignalCases, EachDesktopSignalBecomesItsCause)
{
    const SignalCase& c = GetParam();
    logind->lockedHint = c.startLocked;
    logind->active = c.startActive;
    start();
    ASSERT_EQ(lockSignals->sessionLocked(), c.startLocked);
    // Leaves only what the row's own signals cause.
    heard.clear();
    c.send(*this);
    EXPECT_TRUE(waitUntil([&] { return heard.size() >= c.expected.size(); }));
    // Anything wrongly delivered came before the last expected signal, so it is in by now.
    EXPECT_EQ(heard, c.expected);
    EXPECT_EQ(lockSignals->sessionLocked(), c.sessionLocked);
}

INSTANTIATE_TEST_SUITE_P(Desktop, LockSignalCases, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "KDE's
                             // second path" becomes "KDE_s_second_path". Two rows must not end up
                             // with the same name.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(LockSignals, WithoutLogindTheScreenSaverStillCounts)
{
    // Removed before start(), so the listener finds no session to follow and must still become
    // ready.
    logind.reset();
    start();
    EXPECT_TRUE(lockSignals->sessionPath().isEmpty());
    EXPECT_FALSE(lockSignals->sessionLocked());
    FakeDesktop::sendScreenSaverActive(saver, true);
    EXPECT_TRUE(waitUntil([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QStringList{"screensAsleep true"});
}

TEST(LockSignalsWithoutBuses, AreReadyAndReportUnlocked)
{
    app();
    // No connections with these names were ever opened, so both handles are unconnected.
    DBusScreenLockSignals lockSignals(QDBusConnection(QStringLiteral("no-such-system-bus")),
                                      QDBusConnection(QStringLiteral("no-such-session-bus")));
    EXPECT_TRUE(waitUntil([&] { return lockSignals.isReady(); }));
    EXPECT_FALSE(lockSignals.sessionLocked());
    EXPECT_TRUE(lockSignals.sessionPath().isEmpty());
}

TEST(LockSignalsDeathTest, WithoutAnyBusTheLogSaysSoOnce)
{
    // This style runs the test program anew for the child, so it does not inherit the threads or
    // bus connections of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Demands exactly one occurrence: none would mean the message is missing, two that each
    // create() logs it.
    const auto once = [](const std::string& log) {
        const std::string line = "QuorTerm: screen lock — no system or session bus; the screen counts as unlocked";
        std::size_t count = 0;
        for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count == 1;
    };
    // The addresses are set before the first create(), so that no real bus is found. _exit skips
    // destructors and does not flush stdio, hence the fflush before it. A listener that reports
    // locked turns the exit code into 1.
    EXPECT_EXIT(
        {
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorterm-session-bus");
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/quorterm-system-bus");
            app();
            std::unique_ptr<DBusScreenLockSignals> first(DBusScreenLockSignals::create());
            std::unique_ptr<DBusScreenLockSignals> second(DBusScreenLockSignals::create());
            const bool locked = first->sessionLocked() || second->sessionLocked();
            std::fflush(stderr);
            ::_exit(locked ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), ::testing::Truly(once));
}
