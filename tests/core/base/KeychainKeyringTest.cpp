// The keychain over the real Secret Service: the gnome-keyring that scripts/test-env.sh unlocks in the
// test's private session bus.
#include "core/base/Keychain.h"
#include "core/shell/ShellPrinters.h"
#include "platform/SecretServiceStore.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

struct KeychainKeyringFixture : ::testing::Test {
    void SetUp() override
    {
        QString why;
        if (!SecretServiceStore::serviceAnswers(&why))
            GTEST_SKIP() << "no secret service answers (" << why.toStdString() << "); run under scripts/test-env.sh";
        Keychain::setStoreFactory(Keychain::platformStores());
        Keychain::setService(Keychain::releaseService +
                             QStringLiteral(".test-%1").arg(QCoreApplication::applicationPid()));
    }
    void TearDown() override
    {
        Keychain::set("irc-server-pass", std::nullopt);
        Keychain::set("xai-api-key", std::nullopt);
        Keychain::setService(Keychain::releaseService);
    }
};

} // namespace

TEST_F(KeychainKeyringFixture, StoresReadsAndDeletesASecret)
{
    EXPECT_FALSE(Keychain::usesDataProtectionKeychain());
    EXPECT_EQ(Keychain::get("xai-api-key"), std::nullopt);

    EXPECT_TRUE(Keychain::set("xai-api-key", QStringLiteral("xai-\u00e9\U0001F511-secret")));
    EXPECT_EQ(Keychain::get("xai-api-key"), QStringLiteral("xai-\u00e9\U0001F511-secret"));
    EXPECT_TRUE(Keychain::set("xai-api-key", QStringLiteral("replaced")));
    EXPECT_EQ(Keychain::get("xai-api-key"), QStringLiteral("replaced"));
    EXPECT_EQ(Keychain::vault().legacy->accounts(), QStringList{"xai-api-key"}); // replaced, not added

    EXPECT_TRUE(Keychain::set("xai-api-key", std::nullopt));
    EXPECT_EQ(Keychain::get("xai-api-key"), std::nullopt);
    EXPECT_TRUE(Keychain::set("xai-api-key", QStringLiteral(""))); // nothing left to remove is fine
}

TEST_F(KeychainKeyringFixture, TheSweepHasNothingToMove)
{
    ASSERT_TRUE(Keychain::set("irc-server-pass", QStringLiteral("pw")));
    EXPECT_EQ(Keychain::migrateLegacyItems(), KeychainMigration::Report{});
    EXPECT_EQ(Keychain::get("irc-server-pass"), QStringLiteral("pw"));
}

TEST_F(KeychainKeyringFixture, ServicesKeepTheirSecretsApart)
{
    const QString release = Keychain::service();
    ASSERT_TRUE(Keychain::set("irc-server-pass", QStringLiteral("release-pw")));
    Keychain::setService(release + QStringLiteral(".dev"));
    EXPECT_EQ(Keychain::get("irc-server-pass"), std::nullopt);
    ASSERT_TRUE(Keychain::set("irc-server-pass", QStringLiteral("dev-pw")));
    EXPECT_EQ(Keychain::get("irc-server-pass"), QStringLiteral("dev-pw"));
    EXPECT_TRUE(Keychain::set("irc-server-pass", std::nullopt));
    Keychain::setService(release);
    EXPECT_EQ(Keychain::get("irc-server-pass"), QStringLiteral("release-pw"));
}
