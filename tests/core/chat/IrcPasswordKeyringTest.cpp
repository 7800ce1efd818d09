// The per-server IRC password against the real Secret Service: the gnome-keyring that scripts/test-env.sh
// unlocks in the test's private session bus.
#include "core/base/Keychain.h"
#include "core/chat/IrcConfig.h"
#include "platform/SecretServiceStore.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Runs the password functions of IrcConfig against the live keyring, through a Keychain whose
// service name carries the process id. SetUp skips the test when no secret service answers, the
// test body saves, reads and clears items, and TearDown empties the service through the same
// keychain. gtest builds a new fixture for each test, so config and keychain are fresh each time.
struct IrcPasswordKeyringFixture : ::testing::Test {
    IrcConfig config = IrcConfig::resolve({{"host", " Irc.Example.NET "}, {"port", "6697"}, {"nick", "Night_Owl"}});
    // A service of this process alone, so parallel runs never see each other's items.
    Keychain keychain{Keychain::platformStores(),
                      Keychain::releaseService +
                          QStringLiteral(".irc-test-%1").arg(QCoreApplication::applicationPid())};

    void SetUp() override
    {
        QString why;
        // GTEST_SKIP leaves SetUp and gtest then passes over the test body, but TearDown still
        // runs.
        if (!SecretServiceStore::serviceAnswers(&why))
            GTEST_SKIP() << "no secret service answers (" << why.toStdString() << "); run under scripts/test-env.sh";
    }
    void TearDown() override
    {
        // This also cleans up after a test that stopped halfway: a failed ASSERT leaves only the
        // test body, and TearDown still follows.
        for (const QString& account : keychain.vault().legacy->accounts())
            keychain.set(account, std::nullopt);
    }
};

} // namespace

TEST_F(IrcPasswordKeyringFixture, SavesReadsAndClearsPerServer)
{
    EXPECT_EQ(config.keychainAccount(), QStringLiteral("irc-server-pass:irc.example.net:6697:night_owl"));
    EXPECT_FALSE(IrcConfig::hasPassword(keychain, config));
    EXPECT_EQ(IrcConfig::passwordFromKeychain(keychain, config), std::nullopt);

    // Umlauts, a blank, a character outside the basic plane (two QChars) and a colon with the port
    // behind it: the value must come back unchanged, although the account name itself uses colons
    // as separators.
    const QString password = QStringLiteral("p\u00e4ss w\u00f6rd \U0001F511:6697");
    ASSERT_TRUE(IrcConfig::savePassword(keychain, password, config));
    EXPECT_EQ(IrcConfig::passwordFromKeychain(keychain, config), password);
    EXPECT_TRUE(IrcConfig::hasPassword(keychain, config));
    // The whole list is compared, so an extra item left by the save fails here as well as a
    // missing one.
    EXPECT_EQ(keychain.vault().legacy->accounts(), QStringList{config.keychainAccount()});

    // The same server under another nick or port is another account.
    IrcConfig otherNick = config;
    otherNick.nick = QStringLiteral("Lark");
    IrcConfig otherPort = config;
    otherPort.port = 7000;
    EXPECT_FALSE(IrcConfig::hasPassword(keychain, otherNick));
    EXPECT_FALSE(IrcConfig::hasPassword(keychain, otherPort));
    // Case in host and nick does not matter.
    IrcConfig shouted = config;
    shouted.host = config.host.toUpper();
    shouted.nick = config.nick.toUpper();
    EXPECT_EQ(IrcConfig::passwordFromKeychain(keychain, shouted), password);

    // Saving again under the same account replaces the value; the first password must not come
    // back.
    ASSERT_TRUE(IrcConfig::savePassword(keychain, QStringLiteral("second"), config));
    EXPECT_EQ(IrcConfig::passwordFromKeychain(keychain, config), QStringLiteral("second"));

    IrcConfig::clearPassword(keychain, config);
    EXPECT_FALSE(IrcConfig::hasPassword(keychain, config));
    EXPECT_TRUE(keychain.vault().legacy->accounts().isEmpty());
}

TEST_F(IrcPasswordKeyringFixture, TheOldGlobalItemIsOnlyEverDeleted)
{
    ASSERT_TRUE(keychain.set(IrcConfig::legacyKeychainAccount, QStringLiteral("global")));
    EXPECT_FALSE(IrcConfig::hasPassword(keychain, config)); // never read as this server's password

    IrcConfig::dropLegacyGlobalPassword(keychain);
    EXPECT_EQ(keychain.get(IrcConfig::legacyKeychainAccount), std::nullopt);

    // The drop above removed the global item, so it is put back to show that a successful
    // savePassword deletes it by itself.
    ASSERT_TRUE(keychain.set(IrcConfig::legacyKeychainAccount, QStringLiteral("global")));
    ASSERT_TRUE(IrcConfig::savePassword(keychain, QStringLiteral("pw"), config));
    EXPECT_EQ(keychain.get(IrcConfig::legacyKeychainAccount), std::nullopt);
    EXPECT_EQ(IrcConfig::passwordFromKeychain(keychain, config), QStringLiteral("pw"));
}

TEST_F(IrcPasswordKeyringFixture, AnEmptyPasswordDeletes)
{
    ASSERT_TRUE(IrcConfig::savePassword(keychain, QStringLiteral("pw"), config));
    ASSERT_TRUE(keychain.set(IrcConfig::legacyKeychainAccount, QStringLiteral("global")));
    // An empty string takes the deleting path: the call reports success, the server's item is gone
    // and the old global item goes with it.
    EXPECT_TRUE(IrcConfig::savePassword(keychain, QString(), config));
    EXPECT_FALSE(IrcConfig::hasPassword(keychain, config));
    EXPECT_EQ(keychain.get(IrcConfig::legacyKeychainAccount), std::nullopt);
    EXPECT_TRUE(IrcConfig::savePassword(keychain, std::nullopt, config)); // nothing left to delete is fine
}
