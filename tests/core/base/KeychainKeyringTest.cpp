// The keychain over the real Secret Service: the gnome-keyring that scripts/test-env.sh unlocks in the
// test's private session bus.
#include "core/base/Keychain.h"
#include "core/shell/ShellPrinters.h"
#include "platform/SecretServiceStore.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// The service name carries the process id, so runs side by side do not share items, and none of
// them touches what is stored under the release name itself.
struct KeychainKeyringFixture : ::testing::Test {
    Keychain keychain{Keychain::platformStores(),
                      Keychain::releaseService + QStringLiteral(".test-%1").arg(QCoreApplication::applicationPid())};

    void SetUp() override
    {
        QString why;
        if (!SecretServiceStore::serviceAnswers(&why))
            GTEST_SKIP() << "no secret service answers (" << why.toStdString() << "); run under scripts/test-env.sh";
    }
    void TearDown() override
    {
        // Runs after a failed or skipped test too, so no secret outlives it. A test that stores
        // under a further account must have it cleared here.
        keychain.set("irc-server-pass", std::nullopt);
        keychain.set("xai-api-key", std::nullopt);
    }
};

} // namespace

TEST_F(KeychainKeyringFixture, StoresReadsAndDeletesASecret)
{
    EXPECT_FALSE(keychain.usesDataProtectionKeychain());
    EXPECT_EQ(keychain.get("xai-api-key"), std::nullopt);

    // The text mixes ASCII with a two-byte and a four-byte UTF-8 character, so a loss in encoding
    // on the way to the service or back would show.
    EXPECT_TRUE(keychain.set("xai-api-key", QStringLiteral("xai-\u00e9\U0001F511-secret")));
    EXPECT_EQ(keychain.get("xai-api-key"), QStringLiteral("xai-\u00e9\U0001F511-secret"));
    EXPECT_TRUE(keychain.set("xai-api-key", QStringLiteral("replaced")));
    EXPECT_EQ(keychain.get("xai-api-key"), QStringLiteral("replaced"));
    EXPECT_EQ(keychain.vault().legacy->accounts(), QStringList{"xai-api-key"}); // replaced, not added

    EXPECT_TRUE(keychain.set("xai-api-key", std::nullopt));
    EXPECT_EQ(keychain.get("xai-api-key"), std::nullopt);
    EXPECT_TRUE(keychain.set("xai-api-key", QStringLiteral(""))); // nothing left to remove is fine
}

TEST_F(KeychainKeyringFixture, TheSweepHasNothingToMove)
{
    ASSERT_TRUE(keychain.set("irc-server-pass", QStringLiteral("pw")));
    // A default Report means that nothing was swept: with one flavour the item is already where it
    // belongs.
    EXPECT_EQ(keychain.migrateLegacyItems(), KeychainMigration::Report{});
    EXPECT_EQ(keychain.get("irc-server-pass"), QStringLiteral("pw"));
}

TEST_F(KeychainKeyringFixture, ServicesKeepTheirSecretsApart)
{
    ASSERT_TRUE(keychain.set("irc-server-pass", QStringLiteral("release-pw")));
    // Differs from the fixture's keychain in the service name alone, so finding nothing shows that
    // the service is part of an item's key.
    const Keychain dev(Keychain::platformStores(), keychain.service() + QStringLiteral(".dev"));
    EXPECT_EQ(dev.get("irc-server-pass"), std::nullopt);
    ASSERT_TRUE(dev.set("irc-server-pass", QStringLiteral("dev-pw")));
    EXPECT_EQ(dev.get("irc-server-pass"), QStringLiteral("dev-pw"));
    // TearDown clears the fixture's service only, so this item has to go here.
    EXPECT_TRUE(dev.set("irc-server-pass", std::nullopt));
    EXPECT_EQ(keychain.get("irc-server-pass"), QStringLiteral("release-pw"));
}
