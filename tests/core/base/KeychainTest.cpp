/*
 * Tests Keychain, KeychainVault and KeychainMigration against fake stores instead of the system's
 * own. The fixture gives Keychain a factory whose closures return two shared fakes, so a test can
 * plant bytes, set a failing status or switch garbling on, and then look at what each store holds.
 * Keychain builds and probes its stores at first use, so the state of the fakes at that moment
 * decides which flavour serves. A value belongs in the modern store if that takes it and reads it
 * back unchanged, else in the legacy one, and a move that cannot be verified leaves the legacy
 * item in place.
 */
#include "core/base/Keychain.h"

#include "core/shell/FakeKeychainStore.h"
#include "core/shell/ShellPrinters.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Status numbers handed to the fakes as ways for a call to fail besides KeychainStore::failure.
constexpr KeychainStore::Status notFound = -25300;
constexpr KeychainStore::Status interactionNotAllowed = -25308;

// The keychain over two fake flavours; `hasModern` false is the one-flavour platform (Linux).
struct KeychainFixture : ::testing::Test {
    // Shared with the keychain through the factory, so items planted and statuses set here take
    // effect in the very store it uses.
    std::shared_ptr<FakeKeychainStore> legacy = std::make_shared<FakeKeychainStore>();
    std::shared_ptr<FakeKeychainStore> modern = std::make_shared<FakeKeychainStore>();
    QStringList built; // services the stores were made for
    // Has to stay below the stores and the list: the factory's closures capture this and use those
    // members, which are thus built before the keychain and destroyed after it.
    std::unique_ptr<Keychain> keychain = std::make_unique<Keychain>(factory(true));

    // Leaving made.modern empty is how a platform says that it has one flavour. Only the legacy
    // closure records its service, so the list gains one entry each time a legacy store is asked
    // for.
    Keychain::StoreFactory factory(bool hasModern)
    {
        Keychain::StoreFactory made;
        made.legacy = [this](const QString& service) {
            built.append(service);
            return legacy;
        };
        if (hasModern)
            made.modern = [this](const QString&) { return modern; };
        return made;
    }
    // Replaces the keychain but keeps both fakes, so their items and statuses carry over to the
    // new one.
    void use(bool hasModern) { keychain = std::make_unique<Keychain>(factory(hasModern)); }
};

QByteArray bytes(const char* text)
{
    return QByteArray(text);
}

} // namespace

TEST_F(KeychainFixture, ClearingRemovesFromBothFlavours)
{
    struct Case {
        const char* label;
        std::optional<QString> value;
        bool inLegacy;
        bool inModern;
    };
    // An empty string clears just as nullopt does, and so does the null QString() in the fourth
    // row. Removing what is not there counts as success, so the last row expects true as well.
    const std::vector<Case> cases{
        {"none, in both", std::nullopt, true, true},      {"empty, in both", QStringLiteral(""), true, true},
        {"none, legacy only", std::nullopt, true, false}, {"empty, modern only", QString(), false, true},
        {"none, nowhere", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture lives through all rows, so each row has to start from empty stores.
        legacy->items.clear();
        modern->items.clear();
        if (c.inLegacy)
            legacy->items.insert("irc", bytes("old"));
        if (c.inModern)
            modern->items.insert("irc", bytes("old"));
        EXPECT_TRUE(keychain->set("irc", c.value));
        EXPECT_FALSE(legacy->items.contains("irc"));
        EXPECT_FALSE(modern->items.contains("irc"));
        EXPECT_EQ(keychain->get("irc"), std::nullopt);
    }
}

TEST_F(KeychainFixture, ClearingReportsAFailedRemoval)
{
    struct Case {
        const char* label;
        KeychainStore::Status legacyRemove;
        KeychainStore::Status modernRemove;
    };
    const std::vector<Case> cases{
        {"legacy fails", interactionNotAllowed, KeychainStore::success},
        {"modern fails", KeychainStore::success, KeychainStore::failure},
        {"both fail", KeychainStore::failure, interactionNotAllowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The row before left a copy behind in the store that refused, so both are filled anew.
        legacy->items = {{"xai-api-key", bytes("old")}};
        modern->items = {{"xai-api-key", bytes("old")}};
        legacy->removeStatus = c.legacyRemove;
        modern->removeStatus = c.modernRemove;
        // One failed removal is enough for false, because a copy of the secret then survives and
        // could still be read.
        EXPECT_FALSE(keychain->set("xai-api-key", std::nullopt));
        // the store that could remove its copy did, whatever the other one gave
        EXPECT_EQ(legacy->items.contains("xai-api-key"), c.legacyRemove != KeychainStore::success);
        EXPECT_EQ(modern->items.contains("xai-api-key"), c.modernRemove != KeychainStore::success);
    }
}

TEST_F(KeychainFixture, OneFlavourStoresEverythingInIt)
{
    use(false);
    EXPECT_FALSE(keychain->usesDataProtectionKeychain());
    EXPECT_TRUE(keychain->set("xai-api-key", QStringLiteral("xai-123")));
    EXPECT_EQ(legacy->items.value("xai-api-key"), bytes("xai-123"));
    EXPECT_TRUE(modern->items.isEmpty());
    EXPECT_EQ(keychain->get("xai-api-key"), QStringLiteral("xai-123"));
    // With no modern store to move to, the sweep gives a default Report.
    EXPECT_EQ(keychain->migrateLegacyItems(), KeychainMigration::Report{});
    EXPECT_TRUE(legacy->items.contains("xai-api-key")); // the sweep moved nothing

    // A refused overwrite must leave the old value readable: after xai-456 fails, get() still
    // gives xai-123.
    legacy->writeStatus = KeychainStore::failure;
    EXPECT_FALSE(keychain->set("xai-api-key", QStringLiteral("xai-456")));
    EXPECT_EQ(keychain->get("xai-api-key"), QStringLiteral("xai-123"));
}

TEST_F(KeychainFixture, AFlavourThatRefusesTheProbeIsNotUsed)
{
    // Set before the keychain is first used, because that is when the modern store is probed with
    // a write. The refusal sends everything to the legacy store.
    modern->writeStatus = interactionNotAllowed;
    EXPECT_FALSE(keychain->usesDataProtectionKeychain());
    EXPECT_TRUE(keychain->set("irc", QStringLiteral("pw")));
    EXPECT_EQ(legacy->items.value("irc"), bytes("pw"));
    // The available flag tells a sweep that could not run from one that found nothing to move.
    EXPECT_EQ(keychain->migrateLegacyItems().available, false);
}

TEST_F(KeychainFixture, TheProbeLeavesNothingBehind)
{
    // Asking which flavour is in use forces the probe, which writes an item under probeAccount and
    // has to remove it again.
    EXPECT_TRUE(keychain->usesDataProtectionKeychain());
    EXPECT_FALSE(modern->items.contains(KeychainStore::probeAccount));
}

TEST_F(KeychainFixture, ReadingALegacyOnlyItemMovesIt)
{
    legacy->items.insert("irc", bytes("hunter2"));
    // get() is more than a read: a value found only in the legacy store is copied to the modern
    // one and then removed from the old place, while the caller receives it as usual.
    EXPECT_EQ(keychain->get("irc"), QStringLiteral("hunter2"));
    EXPECT_FALSE(legacy->items.contains("irc"));
    EXPECT_EQ(modern->items.value("irc"), bytes("hunter2"));
}

TEST_F(KeychainFixture, AFailedMoveKeepsTheLegacyItem)
{
    legacy->items.insert("irc", bytes("hunter2"));
    keychain->vault(); // probe while the modern flavour still works
    // The modern store now accepts the write but the value does not come back as written, so the
    // move fails at the read-back and not at the write.
    modern->garbles = true;
    EXPECT_EQ(keychain->get("irc"), QStringLiteral("hunter2"));
    EXPECT_EQ(legacy->items.value("irc"), bytes("hunter2"));
    EXPECT_FALSE(modern->items.contains("irc")); // the wrong copy was removed
}

TEST_F(KeychainFixture, TheModernValueWinsOverALegacyOne)
{
    legacy->items.insert("irc", bytes("legacy"));
    modern->items.insert("irc", bytes("modern"));
    // When both stores hold the account, get() answers from the modern one and leaves the legacy
    // copy alone, so the sweep below still finds it.
    EXPECT_EQ(keychain->get("irc"), QStringLiteral("modern"));

    // An account held by both counts as migrated: the modern value stays as it is and the legacy
    // item goes.
    const KeychainMigration::Report report = keychain->migrateLegacyItems();
    EXPECT_EQ(report, (KeychainMigration::Report{.available = true, .migrated = {"irc"}, .failed = {}}));
    EXPECT_FALSE(legacy->items.contains("irc"));
    EXPECT_EQ(modern->items.value("irc"), bytes("modern"));
}

TEST_F(KeychainFixture, ValuesReadBackAsTheyWereStored)
{
    struct Case {
        const char* label;
        QByteArray stored;
        std::optional<QString> expected;
    };
    // Bytes that are not valid UTF-8 read as no value, not as text with replacement characters. In
    // the cut sequence, e2 82 starts a three-byte character whose last byte is missing; ed a0 80
    // would decode to U+D800, a surrogate, which UTF-8 forbids.
    const std::vector<Case> cases{
        {"text", bytes("pa55 w\xc3\xb6rd"), QStringLiteral("pa55 w\u00f6rd")},
        {"empty bytes", QByteArray(), QStringLiteral("")},
        {"not UTF-8", QByteArray("\xff\xfe", 2), std::nullopt},
        {"cut sequence", QByteArray("ok\xe2\x82", 4), std::nullopt},
        {"surrogate", QByteArray("\xed\xa0\x80", 3), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Planted directly in the store, since set() takes text, not raw bytes, and treats an
        // empty text as a removal.
        modern->items.insert("k", c.stored);
        const std::optional<QString> value = keychain->get("k");
        EXPECT_EQ(value, c.expected);
        // Qt compares a null QString equal to an empty one, so the check above would accept
        // either. A stored empty value must come back as empty but not null, hence this separate
        // test.
        if (value) {
            EXPECT_FALSE(value->isNull());
        }
    }
}

TEST_F(KeychainFixture, AnotherServiceGetsItsOwnVault)
{
    // The second call must reuse what the first one built, so the release service is recorded
    // once, not twice.
    keychain->vault();
    keychain->vault();
    EXPECT_EQ(keychain->service(), Keychain::releaseService);
    EXPECT_EQ(built, QStringList{Keychain::releaseService});
    // Both keychains share the factory, but each asks it for stores under its own service name.
    const Keychain development(factory(true), Keychain::developmentService);
    development.vault();
    EXPECT_EQ(built, (QStringList{Keychain::releaseService, Keychain::developmentService}));
}

TEST(KeychainVault, WriteKeepsOneVerifiedCopy)
{
    enum class Modern { none, works, refuses, garbles };
    struct Case {
        const char* label;
        Modern modern;
        KeychainStore::Status legacyWrite;
        bool expected;
        const char* inModern; // nullptr: no item
        const char* inLegacy;
    };
    // Each row starts with "old" in the legacy store. If the modern store takes "new" and reads it
    // back, the legacy item goes. If it refuses or garbles, "new" replaces "old" in the legacy
    // store. Only when that store refuses too does write() give false, and then "old" is still
    // there.
    const std::vector<Case> cases{
        {"modern works", Modern::works, KeychainStore::success, true, "new", nullptr},
        {"modern refuses", Modern::refuses, KeychainStore::success, true, nullptr, "new"},
        {"modern garbles", Modern::garbles, KeychainStore::success, true, nullptr, "new"},
        {"no modern", Modern::none, KeychainStore::success, true, nullptr, "new"},
        {"nothing takes it", Modern::refuses, notFound, false, nullptr, "old"},
        {"legacy refuses alone", Modern::none, KeychainStore::failure, false, nullptr, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto legacy = std::make_shared<FakeKeychainStore>();
        legacy->items.insert("k", bytes("old"));
        legacy->writeStatus = c.legacyWrite;
        // Built by hand, without Keychain, so no probe sorts out a bad modern store first and
        // write() itself meets the refusal or the garbling.
        KeychainVault vault{.legacy = legacy, .modern = nullptr};
        if (c.modern != Modern::none) {
            auto modern = std::make_shared<FakeKeychainStore>();
            modern->writeStatus = c.modern == Modern::refuses ? interactionNotAllowed : KeychainStore::success;
            modern->garbles = c.modern == Modern::garbles;
            vault.modern = modern;
        }
        EXPECT_EQ(vault.write("k", bytes("new")), c.expected);
        // For the garbling row this shows that write() removed the wrong copy before it fell back
        // to the legacy store.
        if (vault.modern) {
            EXPECT_EQ(vault.modern->read("k"), c.inModern ? std::optional(bytes(c.inModern)) : std::nullopt);
        }
        EXPECT_EQ(legacy->read("k"), c.inLegacy ? std::optional(bytes(c.inLegacy)) : std::nullopt);
    }
}

TEST(KeychainMigration, MovesWhatCanBeVerifiedAndKeepsTheRest)
{
    FakeKeychainStore legacy;
    FakeKeychainStore modern;
    legacy.items = {{"a", bytes("1")}, {"b", bytes("2")}, {"both", bytes("legacy")}};
    modern.items = {{"both", bytes("modern")}};

    // The report follows the order of the accounts passed in, so "both" comes before "a".
    // "missing" is in neither store and appears in neither list, as there was nothing to move and
    // nothing failed.
    const auto report = KeychainMigration::migrate(legacy, modern, {"both", "missing", "a", "b"});
    EXPECT_EQ(report, (KeychainMigration::Report{.available = true, .migrated = {"both", "a", "b"}, .failed = {}}));
    EXPECT_TRUE(legacy.items.isEmpty());
    EXPECT_EQ(modern.items,
              (QMap<QString, QByteArray>{{"a", bytes("1")}, {"b", bytes("2")}, {"both", bytes("modern")}}));
}

TEST(KeychainMigration, AFailedCopyLeavesTheLegacyItemAndNoPartialCopy)
{
    struct Case {
        const char* label;
        KeychainStore::Status modernWrite;
        bool garbles;
    };
    // A refused write puts nothing in the modern store, but a garbled one does, and that copy must
    // be taken out again. Both rows report the account as failed while available stays true.
    for (const Case& c : {Case{"write refused", interactionNotAllowed, false},
                          Case{"read-back differs", KeychainStore::success, true}}) {
        SCOPED_TRACE(c.label);
        FakeKeychainStore legacy;
        FakeKeychainStore modern;
        legacy.items = {{"irc", bytes("pw")}};
        modern.writeStatus = c.modernWrite;
        modern.garbles = c.garbles;
        const auto report = KeychainMigration::migrate(legacy, modern, legacy.accounts());
        EXPECT_EQ(report, (KeychainMigration::Report{.available = true, .migrated = {}, .failed = {"irc"}}));
        EXPECT_EQ(legacy.items.value("irc"), bytes("pw"));
        EXPECT_TRUE(modern.items.isEmpty());
    }
}
