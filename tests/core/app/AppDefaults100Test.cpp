/*
 * Checks what the program settles at launch: stored defaults are registered and migrated, and a
 * sweep of the keyring runs in the background. Each store test works on a settings file in its own
 * temporary folder, and a second Defaults object on the same path plays the next launch. The
 * threaded test catches the log through a global message handler, so the lines it collects are
 * shared between threads and guarded by a mutex.
 */
#include "core/app/AppDefaults100.h"

#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// A Defaults object lives in the test body and so is destroyed before this fixture removes the
// folder with its file.
struct AppDefaults100Store : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }
};

// Log lines of the worker thread, kept while the test runs.
QStringList& logged()
{
    // The message handler has to be a plain function pointer, so its lambda can capture nothing;
    // the lines are reached through this static instead.
    static QStringList lines;
    return lines;
}
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

TEST_F(AppDefaults100Store, TheScreenSharingResetHappensOnceAndLaterChoicesStay)
{
    {
        Defaults first(path());
        first.set(AppDefaults100::screenContextKey, true); // an earlier release stored it on
        AppDefaults100::registerAndMigrate(first);
        EXPECT_FALSE(first.boolValue(AppDefaults100::screenContextKey));
        EXPECT_TRUE(first.boolValue(AppDefaults100::migratedKey));
        // The reset writes an explicit false. A value that merely fell back to a registered
        // default would leave the key out of the store.
        EXPECT_TRUE(first.contains(AppDefaults100::screenContextKey));
        first.set(AppDefaults100::screenContextKey, true); // the user switches it on again
        // The next object reads only what is on disk, so both the user's choice and the mark that
        // the migration is done must be written first.
        ASSERT_TRUE(first.sync());
    }
    Defaults next(path()); // the next launch
    AppDefaults100::registerAndMigrate(next);
    EXPECT_TRUE(next.boolValue(AppDefaults100::screenContextKey));
}

TEST_F(AppDefaults100Store, SshLoginSharingReadsTrueUntilTheUserStoresOtherwise)
{
    struct Case {
        std::optional<bool> stored;
        bool expected;
    };
    for (const Case& row : {Case{std::nullopt, true}, Case{false, false}, Case{true, true}}) {
        // Rows must not see one another's file: a false left behind would answer for the row that
        // stores nothing.
        QFile::remove(path());
        Defaults defaults(path());
        if (row.stored)
            defaults.set(AppDefaults100::sshShareLoginKey, *row.stored);
        AppDefaults100::registerAndMigrate(defaults);
        EXPECT_EQ(defaults.boolValue(AppDefaults100::sshShareLoginKey), row.expected);
        // A registered default is never written.
        EXPECT_EQ(defaults.contains(AppDefaults100::sshShareLoginKey), row.stored.has_value());
    }
}

TEST(AppDefaults100, LogLineOfTheKeyringSweep)
{
    struct Case {
        KeychainMigration::Report report;
        std::optional<QString> expected;
    };
    // A report with nothing moved and nothing left gives no line at all. Moved items are only
    // counted, while those left are counted and also named, joined by a comma without a blank;
    // with none left the brackets stay empty.
    const Case cases[] = {
        {{false, {}, {}},
         QStringLiteral("QuorTerm keychain: data-protection keyring not available; secrets stay in the login keyring")},
        {{true, {}, {}}, std::nullopt},
        {{true, {"a", "b"}, {"irc", "bot token"}},
         QStringLiteral("QuorTerm keychain: migrated 2 item(s) to this-device-only storage, 2 left in the login "
                        "keyring (irc,bot token)")},
        {{true, {"a"}, {}},
         QStringLiteral(
             "QuorTerm keychain: migrated 1 item(s) to this-device-only storage, 0 left in the login keyring ()")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.report.migrated.join(u' ').toStdString());
        EXPECT_EQ(AppDefaults100::logLine(row.report), row.expected);
    }
}

TEST_F(AppDefaults100Store, ApplyReturnsBeforeTheSweepWhichRunsOffTheCallersThread)
{
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            std::lock_guard lock(logMutex());
            logged() << text;
        });
    std::atomic<bool> release{false};
    std::atomic<QThread*> ranOn{nullptr};
    Defaults defaults(path());
    // The sweep waits for release, which is set only after apply() has returned. Run on the
    // caller's thread it would hang the test here. It also holds references to local variables, so
    // it must end before they go.
    AppDefaults100::apply(defaults, [&] {
        while (!release)
            QThread::msleep(5);
        ranOn = QThread::currentThread();
        return KeychainMigration::Report{true, {"x"}, {"y"}};
    });
    // Back here while the sweep still waits: the defaults are done, the log is not.
    EXPECT_TRUE(defaults.boolValue(AppDefaults100::migratedKey));
    {
        // The lock is confined to this block. Held any longer, it would stop the worker in the
        // message handler, and waitForDone() would never return.
        std::lock_guard lock(logMutex());
        EXPECT_TRUE(logged().isEmpty());
    }
    release = true;
    // Waiting comes before the old handler is put back, or the sweep's line could miss the
    // collected log.
    QThreadPool::globalInstance()->waitForDone();
    qInstallMessageHandler(previous);
    EXPECT_NE(ranOn.load(), QThread::currentThread());
    std::lock_guard lock(logMutex());
    EXPECT_EQ(
        logged(),
        QStringList{QStringLiteral(
            "QuorTerm keychain: migrated 1 item(s) to this-device-only storage, 1 left in the login keyring (y)")});
}
