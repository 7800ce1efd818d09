// The Secret Service store against the gnome-keyring that scripts/test-env.sh unlocks in the test's private
// session bus, and without any bus at all.
#include "platform/SecretServiceStore.h"

#include "platform/SecretLibrary.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

QString testService(const char* suffix)
{
    return QStringLiteral("studio.zelvane.QuorTerm.test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QString::fromLatin1(suffix));
}

struct SecretServiceFixture : ::testing::Test {
    void SetUp() override
    {
        QString why;
        if (!SecretServiceStore::serviceAnswers(&why))
            GTEST_SKIP() << "no secret service answers (" << why.toStdString() << "); run under scripts/test-env.sh";
    }
};

} // namespace

TEST_F(SecretServiceFixture, WritesReadsReplacesAndRemoves)
{
    SecretServiceStore store(testService("roundtrip"));
    const QByteArray secret = QStringLiteral("s3cret \u2713").toUtf8();
    EXPECT_EQ(store.read("account-a"), std::nullopt);
    ASSERT_EQ(store.write("account-a", secret), KeychainStore::success);
    EXPECT_EQ(store.read("account-a"), secret);

    ASSERT_EQ(store.write("account-a", QByteArrayLiteral("second")), KeychainStore::success);
    ASSERT_EQ(store.write("account-b", QByteArrayLiteral("other")), KeychainStore::success);
    EXPECT_EQ(store.read("account-a"), QByteArrayLiteral("second"));
    QStringList accounts = store.accounts();
    accounts.sort();
    EXPECT_EQ(accounts, (QStringList{"account-a", "account-b"}));

    EXPECT_EQ(store.remove("account-a"), KeychainStore::success);
    EXPECT_EQ(store.read("account-a"), std::nullopt);
    EXPECT_EQ(store.remove("account-a"), KeychainStore::success); // already gone counts as removed
    EXPECT_EQ(store.read("account-b"), QByteArrayLiteral("other"));
    EXPECT_EQ(store.remove("account-b"), KeychainStore::success);
    EXPECT_TRUE(store.accounts().isEmpty());
}

TEST_F(SecretServiceFixture, KeepsBytesThatAreNotText)
{
    SecretServiceStore store(testService("bytes"));
    const QByteArray data("\xff\x00\xfe binary", 10);
    ASSERT_EQ(store.write("raw", data), KeychainStore::success);
    EXPECT_EQ(store.read("raw"), data);
    EXPECT_EQ(store.remove("raw"), KeychainStore::success);
}

TEST_F(SecretServiceFixture, ServicesDoNotSeeEachOthersItems)
{
    SecretServiceStore mine(testService("mine"));
    SecretServiceStore theirs(testService("theirs"));
    ASSERT_EQ(mine.write("shared-name", QByteArrayLiteral("mine")), KeychainStore::success);
    EXPECT_EQ(theirs.read("shared-name"), std::nullopt);
    EXPECT_TRUE(theirs.accounts().isEmpty());
    EXPECT_EQ(theirs.remove("shared-name"), KeychainStore::success);
    EXPECT_EQ(mine.read("shared-name"), QByteArrayLiteral("mine"));
    EXPECT_EQ(mine.remove("shared-name"), KeychainStore::success);
}

TEST_F(SecretServiceFixture, TheAvailabilityProbeLeavesNothing)
{
    SecretServiceStore store(testService("probe"));
    EXPECT_TRUE(store.isAvailable());
    EXPECT_TRUE(store.accounts().isEmpty());
}

// Runs in a fresh copy of the test binary, so no earlier test has connected GLib to a bus.
TEST(SecretServiceStore, WithoutASessionBusEverythingFailsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            qputenv("XDG_RUNTIME_DIR", "/nonexistent/quorterm-no-runtime-dir");
            SecretServiceStore store(QStringLiteral("studio.zelvane.QuorTerm.test-nobus"));
            QString why;
            const bool ok = !SecretServiceStore::serviceAnswers(&why) &&
                            why.contains(QStringLiteral("no session bus")) && !store.read("xai-api-key") &&
                            store.accounts().isEmpty() &&
                            store.write("xai-api-key", QByteArrayLiteral("x")) != KeychainStore::success &&
                            store.remove("xai-api-key") != KeychainStore::success;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "QuorTerm keyring: the secret for xai-api-key was not stored: no session bus");
}

// libsecret is opened when the keyring is first asked for: the system's has every function the store
// calls (GIO's and GObject's through it); a file that is missing, or is a library but not libsecret, is
// named in the error and leaves nothing to call.
TEST(SecretLibrary, OpensTheSystemsLibrariesAndNamesWhatIsMissing)
{
    SecretLibrary secret;
    ASSERT_TRUE(secret.load()) << secret.error().toStdString();
    EXPECT_NE(secret.g_bus_get_sync, nullptr);
    EXPECT_NE(secret.g_object_unref, nullptr);
    EXPECT_NE(secret.secret_password_lookupv_binary_sync, nullptr);

    struct Case {
        const char* file;
        QString expected;
    };
    const Case cases[] = {
        {"libquorterm-no-such-library.so.0", QStringLiteral("load libquorterm-no-such-library.so.0 (")},
        {"libz.so.1", QStringLiteral("load libz.so.1 (no g_bus_get_sync)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SecretLibrary library(c.file);
        EXPECT_FALSE(library.load());
        EXPECT_TRUE(library.error().startsWith(c.expected)) << library.error().toStdString();
        EXPECT_EQ(library.secret_value_new, nullptr);
        EXPECT_FALSE(library.load()); // later calls answer as the first did
    }
}
