/*
 * Checks how slot lists and panic snapshots turn into JSON and back, and how they and the shuffle
 * flag are kept in a settings file. The codec tests work on bytes alone and expect no value for
 * unreadable input. The fixture tests go through a Defaults object on a temporary file, where an
 * unreadable slot list loads as the default list and an unreadable snapshot as none. Calling
 * relaunch() between storing and loading makes the values travel through the file instead of
 * staying in memory.
 */
#include "core/drawer/DrawerStore.h"

#include "DrawerPrinters.h"
#include "platform/Defaults.h"
#include "support/DrawerStoreKinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixed ids let tests compare whole slots, since a slot built without an id gets a fresh one.
const QUuid kFirst = QUuid::fromString(QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
const QUuid kSecond = QUuid::fromString(QStringLiteral("0D3E1B9C-2F7A-4C55-9E51-7A1B2C3D4E5F"));

QStringList kindsOf(const QList<WidgetSlot>& slotList)
{
    QStringList kinds;
    for (const WidgetSlot& slot : slotList)
        kinds << slot.kind.rawValue();
    return kinds;
}

// Order matters for the kinds, but ids need only be non-null: each build of the default list makes
// new ones, so comparing with a fixed list would fail.
bool isDefaultList(const QList<WidgetSlot>& slotList)
{
    if (kindsOf(slotList) != QStringList{"stats", "busy", "matrix"})
        return false;
    for (const WidgetSlot& slot : slotList)
        if (slot.pinned || !slot.config.isEmpty() || slot.id.isNull())
            return false;
    return true;
}

struct DrawerStoreTest : ::testing::Test {
    // Members are destroyed in reverse order, so declaring the folder first keeps it on disk until
    // the Defaults object that uses it is gone.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;

    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with defaults
        // still null.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(settingsPath());
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("settings.json")); }
    // Writes the settings file and reads it back, as the next launch would.
    void relaunch()
    {
        // The new object is constructed before the assignment destroys the old one, so the values
        // must already be in the file by then.
        defaults->sync();
        defaults = std::make_unique<Defaults>(settingsPath());
    }
};

} // namespace

TEST(WidgetSlot, EqualityCoversAllFourFieldsAndIgnoresInsertionOrder)
{
    WidgetConfig forwards;
    forwards.insert(QStringLiteral("a"), QStringLiteral("1"));
    forwards.insert(QStringLiteral("b"), QStringLiteral("2"));
    WidgetConfig backwards;
    backwards.insert(QStringLiteral("b"), QStringLiteral("2"));
    backwards.insert(QStringLiteral("a"), QStringLiteral("1"));

    const WidgetSlot slot(WidgetKind(u"ping"), false, forwards, kFirst);
    EXPECT_EQ(slot, WidgetSlot(WidgetKind(u"ping"), false, backwards, kFirst));
    EXPECT_EQ(qHash(slot), qHash(WidgetSlot(WidgetKind(u"ping"), false, backwards, kFirst)));
    EXPECT_NE(slot, WidgetSlot(WidgetKind(u"ping"), true, forwards, kFirst));
    EXPECT_NE(slot, WidgetSlot(WidgetKind(u"pulse"), false, forwards, kFirst));
    EXPECT_NE(slot, WidgetSlot(WidgetKind(u"ping"), false, forwards, kSecond));
    EXPECT_NE(slot, WidgetSlot(WidgetKind(u"ping"), false, {{"a", "1"}}, kFirst));
    // The set shrinks to one element only if the hash and the equality both disregard insertion
    // order.
    EXPECT_EQ(QSet<WidgetSlot>({slot, WidgetSlot(WidgetKind(u"ping"), false, backwards, kFirst)}).size(), 1);
}

TEST(WidgetSlot, NewSlotsGetFreshIdsAndNoSettings)
{
    const WidgetSlot first(WidgetKind(u"hex"));
    const WidgetSlot second(WidgetKind(u"hex"));
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_FALSE(first.pinned);
    EXPECT_TRUE(first.config.isEmpty());
    // QUuid keeps no letter case and its toString() gives lower case in braces by default, so this
    // pins the bare upper-case form that is also written to JSON.
    EXPECT_EQ(WidgetSlot(WidgetKind(u"hex"), false, {}, kFirst).idText(),
              QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
}

TEST(DrawerStoreCodec, SlotsRoundTripAsCompactJsonWithUpperCaseIds)
{
    const QList<WidgetSlot> slotList{
        WidgetSlot(WidgetKind(u"weather"), true, {{"lat", "39.74"}, {"label", "Den\"ver\n"}}, kFirst),
        WidgetSlot(WidgetKind(u"cam"), false, {}, kSecond),
    };
    const QByteArray json = DrawerStore::encodeSlots(slotList);
    // The first label holds a real newline, which JSON must escape as a backslash and an n. A raw
    // newline byte could therefore come only from indented output.
    EXPECT_FALSE(json.contains('\n')) << json.toStdString();
    EXPECT_TRUE(json.contains("\"id\":\"6BA7B810-9DAD-11D1-80B4-00C04FD430C8\"")) << json.toStdString();
    const QJsonArray array = QJsonDocument::fromJson(json).array();
    ASSERT_EQ(array.size(), 2);
    for (const QJsonValue& element : array) {
        // Sorting makes this a check of which members exist, not of their order. The second slot
        // shows that false and an empty config are written out too.
        QStringList members = element.toObject().keys();
        members.sort();
        EXPECT_EQ(members, (QStringList{"config", "id", "kind", "pinned"}));
    }
    // An empty optional never equals a list, so this also fails if decoding does.
    EXPECT_EQ(Store::decodeSlots(json), slotList);
}

// A kind that is missing, unknown or of another type falls back to stats, while a wrong type for
// id, pinned or config rejects the whole list, not just that slot. Null counts as missing for
// those three. With an unknown kind the config is not looked at, so a number inside it does no
// harm, but a bad pinned still rejects the list.
TEST(DrawerStoreCodec, SlotFallbacksAndUnreadableLists)
{
    const char* id = "\"id\":\"6BA7B810-9DAD-11D1-80B4-00C04FD430C8\"";
    struct Case {
        const char* name;
        QByteArray json;
        bool readable;
        // The defaults from here on let a row name only what differs. Pinned and config describe
        // the first slot, and unreadable rows never reach the checks that use them.
        QStringList kinds = {};
        bool pinned = false;
        WidgetConfig config = {};
    };
    // In the row that is not UTF-8, the x after \xff is no hex digit, so the escape ends there and
    // leaves a lone 0xFF byte, which UTF-8 never contains.
    const Case cases[] = {
        {"full slot",
         QByteArray("[{") + id + ",\"kind\":\"ping\",\"pinned\":true,\"config\":{\"hosts\":\"a\"}}]",
         true,
         {"ping"},
         true,
         {{"hosts", "a"}}},
        {"lower-case id", "[{\"id\":\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\",\"kind\":\"hex\"}]", true, {"hex"}},
        {"no id", "[{\"kind\":\"hex\"}]", true, {"hex"}},
        {"null id, pinned and config",
         "[{\"id\":null,\"kind\":\"hex\",\"pinned\":null,\"config\":null}]",
         true,
         {"hex"}},
        {"wrong-case kind", "[{\"kind\":\"Stats\"}]", true, {"stats"}},
        {"missing kind", "[{\"pinned\":true}]", true, {"stats"}, true},
        {"kind of another type", "[{\"kind\":7}]", true, {"stats"}},
        {"unknown kind drops its settings",
         "[{\"kind\":\"toaster\",\"config\":{\"a\":\"b\"},\"pinned\":true}]",
         true,
         {"stats"},
         true},
        {"unknown kind does not read a bad config",
         "[{\"kind\":\"toaster\",\"config\":{\"refresh\":15}}]",
         true,
         {"stats"}},
        {"unknown kind still reads pinned", "[{\"kind\":\"toaster\",\"pinned\":\"yes\"}]", false},
        {"unknown members are ignored", "[{\"kind\":\"hex\",\"colour\":\"mauve\"}]", true, {"hex"}},
        {"empty list", "[]", true, {}},
        {"number setting", "[{\"kind\":\"weather\",\"config\":{\"refresh\":15}}]", false},
        {"config of another type", "[{\"kind\":\"weather\",\"config\":[\"refresh\"]}]", false},
        {"id not a uuid", "[{\"id\":\"slot-1\",\"kind\":\"hex\"}]", false},
        {"id with braces", "[{\"id\":\"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}\",\"kind\":\"hex\"}]", false},
        {"id of another type", "[{\"id\":42,\"kind\":\"hex\"}]", false},
        {"pinned of another type", "[{\"kind\":\"hex\",\"pinned\":1}]", false},
        {"one bad slot discards the list", "[{\"kind\":\"hex\"},{\"kind\":\"cam\",\"pinned\":\"no\"}]", false},
        {"element not an object", "[{\"kind\":\"hex\"},3]", false},
        {"an object", "{\"kind\":\"hex\"}", false},
        {"a string", "\"stats\"", false},
        {"malformed", "[{\"kind\":\"hex\"", false},
        {"not UTF-8", "[{\"kind\":\"h\xffx\"}]", false},
        {"nothing", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = Store::decodeSlots(c.json);
        ASSERT_EQ(decoded.has_value(), c.readable);
        if (!decoded)
            continue;
        EXPECT_EQ(kindsOf(*decoded), c.kinds);
        // The empty list is a readable result, but first() requires at least one element.
        if (decoded->isEmpty())
            continue;
        EXPECT_EQ(decoded->first().pinned, c.pinned);
        EXPECT_EQ(decoded->first().config, c.config);
        EXPECT_FALSE(decoded->first().id.isNull());
    }
}

TEST(DrawerStoreCodec, AStoredIdIsKeptAndAMissingOneIsFreshEachTime)
{
    const auto kept = Store::decodeSlots("[{\"id\":\"6ba7b810-9dad-11d1-80b4-00c04fd430c8\",\"kind\":\"hex\"}]");
    ASSERT_TRUE(kept);
    // The stored text is lower case and kFirst was parsed from upper case; both give the same
    // QUuid.
    EXPECT_EQ(kept->first().id, kFirst);
    const QByteArray withoutId = "[{\"kind\":\"hex\"},{\"kind\":\"hex\"}]";
    const auto first = Store::decodeSlots(withoutId);
    const auto second = Store::decodeSlots(withoutId);
    ASSERT_TRUE(first && second);
    // Ids are made per slot and per decode, so two slots in one list differ, and reading the same
    // bytes twice does not give equal lists.
    EXPECT_NE(first->at(0).id, first->at(1).id);
    EXPECT_NE(first->at(0).id, second->at(0).id);
}

TEST(DrawerStoreCodec, Snapshots)
{
    const PanicSnapshot snapshot{{WidgetSlot(WidgetKind(u"irc"), true, {{"nick", "me"}}, kFirst)}, false, true};
    EXPECT_EQ(Store::decodeSnapshot(DrawerStore::encodeSnapshot(snapshot)), snapshot);

    // An empty slot list is valid in a snapshot and stays empty, whereas loadSlots() turns a
    // stored empty list into the defaults.
    const auto empty = Store::decodeSnapshot("{\"slots\":[],\"isOpen\":true,\"shuffle\":false}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->slotList.isEmpty());
    EXPECT_TRUE(empty->isOpen);

    // The fallback to stats works inside a snapshot too and does not make it unreadable.
    const auto fallback = Store::decodeSnapshot("{\"slots\":[{\"kind\":\"Stats\"}],\"isOpen\":true,\"shuffle\":true}");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->slotList.first().kind, WidgetKind(u"stats"));

    // All three members are required here with their exact types: a missing, null or numeric
    // isOpen rejects the snapshot, unlike a slot's pinned, which may be missing or null. One bad
    // slot rejects the whole snapshot as well.
    for (const char* json : {
             "{\"slots\":[],\"isOpen\":true}",
             "{\"slots\":[],\"shuffle\":true}",
             "{\"isOpen\":true,\"shuffle\":true}",
             "{\"slots\":null,\"isOpen\":true,\"shuffle\":true}",
             "{\"slots\":[],\"isOpen\":null,\"shuffle\":true}",
             "{\"slots\":[],\"isOpen\":1,\"shuffle\":true}",
             "{\"slots\":{},\"isOpen\":true,\"shuffle\":true}",
             "{\"slots\":[{\"kind\":\"hex\",\"pinned\":0}],\"isOpen\":true,\"shuffle\":true}",
             "[]",
             "",
         }) {
        EXPECT_EQ(Store::decodeSnapshot(QByteArray(json)), std::nullopt) << json;
    }
}

TEST_F(DrawerStoreTest, NothingStoredGivesTheDefaultListAndWritesNothing)
{
    const QList<WidgetSlot> first = Store::loadSlots(*defaults);
    EXPECT_TRUE(isDefaultList(first));
    // Had loading stored the defaults, the second launch would read them back with the same ids
    // and the last check would fail.
    EXPECT_FALSE(defaults->contains(DrawerStore::slotsKey));
    relaunch();
    const QList<WidgetSlot> second = Store::loadSlots(*defaults);
    EXPECT_TRUE(isDefaultList(second));
    EXPECT_NE(first.first().id, second.first().id) << "the default list is built anew on every launch";
}

TEST_F(DrawerStoreTest, UnusableStoredListsGiveTheDefaultList)
{
    // The first value decodes without trouble, as a list of no slots, yet still loads as the
    // defaults. The last three are variants that hold no JSON text at all.
    const QVariant stored[] = {
        QStringLiteral("[]"),
        QStringLiteral("{\"kind\":\"hex\"}"),
        QStringLiteral("\"stats\""),
        QStringLiteral("[{\"kind\""),
        QStringLiteral("[{\"kind\":\"weather\",\"config\":{\"refresh\":15}}]"),
        QVariant(42),
        QVariant(true),
        QVariantList{QStringLiteral("hex")},
    };
    for (const QVariant& value : stored) {
        SCOPED_TRACE(value.toString().toStdString());
        defaults->set(DrawerStore::slotsKey, value);
        EXPECT_TRUE(isDefaultList(Store::loadSlots(*defaults)));
    }
}

TEST_F(DrawerStoreTest, StoredListsSurviveARelaunch)
{
    const QList<WidgetSlot> slotList{WidgetSlot(WidgetKind(u"git"), true, {}, kFirst),
                                     WidgetSlot(WidgetKind(u"clocks"), false, {{"format", "24h"}}, kSecond)};
    Store::storeSlots(*defaults, slotList);
    EXPECT_EQ(Store::loadSlots(*defaults), slotList);
    relaunch();
    EXPECT_EQ(Store::loadSlots(*defaults), slotList);
    // No earlier list was there to replace, so nothing was set aside.
    EXPECT_FALSE(defaults->contains(DrawerStore::unreadableSlotsKey));
}

TEST_F(DrawerStoreTest, BytesSetDirectlyReadAsData)
{
    // A byte array is decoded like a string, unlike the number, boolean and list variants above.
    defaults->set(DrawerStore::slotsKey, QByteArray("[{\"kind\":\"radar\"}]"));
    EXPECT_EQ(kindsOf(Store::loadSlots(*defaults)), QStringList{"radar"});
}

TEST_F(DrawerStoreTest, AnUnreadableListIsKeptAsideBeforeItIsReplaced)
{
    const QString handEdited =
        QStringLiteral("[{\"kind\":\"weather\",\"config\":{\"refresh\":15}},{\"kind\":\"hex\"}]");
    defaults->set(DrawerStore::slotsKey, handEdited);
    // The numeric refresh setting spoils the whole list, so the valid hex slot is not shown
    // either.
    const QList<WidgetSlot> shown = Store::loadSlots(*defaults);
    EXPECT_TRUE(isDefaultList(shown));
    EXPECT_FALSE(defaults->contains(DrawerStore::unreadableSlotsKey)) << "reading writes nothing";

    // The unreadable text is still under slotsKey at this point. Storing must copy it unchanged to
    // unreadableSlotsKey before overwriting it, or the hand-made edit would be lost.
    Store::storeSlots(*defaults, shown);
    EXPECT_EQ(defaults->string(DrawerStore::unreadableSlotsKey), handEdited);
    EXPECT_EQ(Store::loadSlots(*defaults), shown);

    // A readable list is simply replaced; the kept copy stays as it was.
    Store::storeSlots(*defaults, {WidgetSlot(WidgetKind(u"cam"))});
    EXPECT_EQ(defaults->string(DrawerStore::unreadableSlotsKey), handEdited);
}

TEST_F(DrawerStoreTest, ShuffleFlag)
{
    EXPECT_FALSE(DrawerStore::loadShuffle(*defaults));
    DrawerStore::storeShuffle(*defaults, true);
    relaunch();
    EXPECT_TRUE(DrawerStore::loadShuffle(*defaults));
    // QVariant::toBool() would turn this text into true, so the flag has to be accepted only when
    // it is stored in a suitable type.
    defaults->set(DrawerStore::shuffleKey, QStringLiteral("yes"));
    EXPECT_FALSE(DrawerStore::loadShuffle(*defaults));
}

TEST_F(DrawerStoreTest, PanicSnapshotStoreLoadAndRemove)
{
    EXPECT_EQ(Store::loadPanic(*defaults), std::nullopt);
    const PanicSnapshot snapshot{
        {WidgetSlot(WidgetKind(u"busy"), false, {{"style", "cracker"}, {"seed", "7"}}, kFirst)}, true, true};
    DrawerStore::storePanic(*defaults, snapshot);
    relaunch();
    // Comparing after the relaunch covers both flags, the id and a config with two entries as read
    // from the file.
    EXPECT_EQ(Store::loadPanic(*defaults), snapshot);
    DrawerStore::removePanic(*defaults);
    EXPECT_FALSE(defaults->contains(DrawerStore::panicKey));
}

TEST_F(DrawerStoreTest, AnUnreadableSnapshotIsIgnoredAndLeftInPlace)
{
    // Unreadable because shuffle is missing.
    const QString bad = QStringLiteral("{\"slots\":[],\"isOpen\":true}");
    defaults->set(DrawerStore::panicKey, bad);
    EXPECT_EQ(Store::loadPanic(*defaults), std::nullopt);
    // Loading neither removes nor rewrites the value, so the text can still be inspected
    // afterwards.
    EXPECT_EQ(defaults->string(DrawerStore::panicKey), bad);
    defaults->set(DrawerStore::panicKey, 3);
    EXPECT_EQ(Store::loadPanic(*defaults), std::nullopt);
}
