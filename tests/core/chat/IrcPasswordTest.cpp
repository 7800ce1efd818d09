// The per-server IRC password in the keyring, over in-memory stores of both flavours.
#include "core/base/Keychain.h"
#include "core/chat/IrcConfig.h"
#include "core/shell/FakeKeychainStore.h"

#include <gtest/gtest.h>

namespace {

// Checks the same password functions with two in-memory stores, legacy and modern, behind one
// keychain. Tests put items straight into a store's map, call IrcConfig and then look into both
// maps, which shows where a value was written, moved or removed.
struct IrcPasswordFixture : ::testing::Test, FakeKeychains {
    IrcConfig config = IrcConfig::resolve({{"host", " MyServer "}, {"nick", "Me"}});
    // Spelled out by hand, so it pins the account format: " MyServer " is trimmed and lower-cased,
    // "Me" becomes "me", and the port that the config leaves out comes out as 6697.
    const QString account = QStringLiteral("irc-server-pass:myserver:6697:me");
};

} // namespace

TEST_F(IrcPasswordFixture, SavingStoresPerServerAndDropsTheOldGlobalItem)
{
    legacy->items.insert(IrcConfig::legacyKeychainAccount, "global");
    modern->items.insert(IrcConfig::legacyKeychainAccount, "global");
    ASSERT_TRUE(IrcConfig::savePassword(keychain, QStringLiteral("pw"), config));
    EXPECT_EQ(modern->items.value(account), "pw");
    EXPECT_FALSE(legacy->items.contains(IrcConfig::legacyKeychainAccount));
    EXPECT_FALSE(modern->items.contains(IrcConfig::legacyKeychainAccount));
    EXPECT_TRUE(IrcConfig::hasPassword(keychain, config));
    EXPECT_FALSE(IrcConfig::hasPassword(keychain, IrcConfig::resolve({{"host", "other"}, {"nick", "Me"}})));
}

TEST_F(IrcPasswordFixture, AFailedSaveKeepsTheOldGlobalItem)
{
    legacy->items.insert(IrcConfig::legacyKeychainAccount, "global");
    // Both stores refuse writes, so the save cannot succeed through either. The old item may go
    // only after the new password is stored, or a failed save would lose both.
    legacy->writeStatus = modern->writeStatus = KeychainStore::failure;
    EXPECT_FALSE(IrcConfig::savePassword(keychain, QStringLiteral("pw"), config));
    EXPECT_EQ(legacy->items.value(IrcConfig::legacyKeychainAccount), "global");
}

TEST_F(IrcPasswordFixture, AnEmptyPasswordDeletesAndCounts)
{
    modern->items.insert(account, "pw");
    legacy->items.insert(IrcConfig::legacyKeychainAccount, "global");
    EXPECT_TRUE(IrcConfig::savePassword(keychain, QString(), config));
    EXPECT_TRUE(modern->items.isEmpty());
    EXPECT_TRUE(legacy->items.isEmpty());
}

TEST_F(IrcPasswordFixture, ALegacyItemIsReadAndMoved)
{
    // Reading has a side effect: a value found only in the legacy store is written to the modern
    // one and then removed from the old place.
    legacy->items.insert(account, "old-store");
    EXPECT_EQ(IrcConfig::passwordFromKeychain(keychain, config), "old-store");
    EXPECT_EQ(modern->items.value(account), "old-store");
    EXPECT_FALSE(legacy->items.contains(account));
}

TEST_F(IrcPasswordFixture, ClearingRemovesBothCopiesAndAnEmptyItemIsNoPassword)
{
    modern->items.insert(account, "a");
    legacy->items.insert(account, "b");
    IrcConfig::clearPassword(keychain, config);
    EXPECT_TRUE(modern->items.isEmpty());
    EXPECT_TRUE(legacy->items.isEmpty());
    // The item exists but its value is empty, so the presence of an item alone does not count as a
    // password.
    modern->items.insert(account, "");
    EXPECT_FALSE(IrcConfig::hasPassword(keychain, config));
}
