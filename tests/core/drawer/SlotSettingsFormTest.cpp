// The slot settings editor's rules: loading, Save with its checks and keyring writes, Remove, option picks,
// the place look-up and the location fix. Secrets go to an in-memory keyring that can be made to fail.
#include "core/drawer/SlotSettingsForm.h"

#include "DrawerTestSupport.h"
#include "ScriptedLocationSource.h"
#include "core/base/Keychain.h"
#include "core/chat/ChatWidgetRules.h"
#include "core/chat/IrcConfig.h"
#include "core/shell/FakeKeychainStore.h"
#include "support/LocalHttpServer.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace DrawerTest;

namespace {

// The account this file expects the grok slot's "apiKey" to be stored under. It holds no slot
// number, so two grok slots would share one item.
const QString kXaiAccount = QStringLiteral("xai-api-key");
// For the irc slot the account is made of host, port and nick. The tests type the host as "
// irc.Example.org " and the nick as "Me" and still expect this text, so both parts are lower-cased
// and the host is trimmed. With no port given, 6697 is used.
const QString kExampleAccount = QStringLiteral("irc-server-pass:irc.example.org:6697:me");

// Builds a form over the drawer of DrawerFixture and swaps its surroundings for ones a test
// controls: keyring, geocoding server, location source and timers. Members are initialized in the
// order written, so `keyring` has to stay above `keychain`, whose initializer copies it.
struct FormFixture : DrawerFixture {
    // The server's socket needs the application's event loop, so the application comes first.
    QCoreApplication& application = app();
    std::shared_ptr<FakeKeychainStore> keyring = std::make_shared<FakeKeychainStore>();
    // The lambda keeps its own shared pointer and returns the same store on each call. That is why
    // a test can plant items in `keyring` or change its write status after the keychain has been
    // built.
    Keychain keychain{{.legacy = [store = keyring](const QString&) { return store; }, .modern = {}}};
    LocalHttpServer server;
    // Not owned: it points at the source last handed out by the factory in open(), and is null
    // until that factory runs. It may be used only while the receiver of that source keeps it
    // alive.
    ScriptedLocationSource* location = nullptr;
    int hostReads = 0;
    int secretsChanged = 0;
    // The link that feeds `secretsChanged`. It is kept so that open() can drop the old one first;
    // otherwise a test that opens two forms on one drawer would count each change twice.
    QMetaObject::Connection watch;

    void SetUp() override
    {
        DrawerFixture::SetUp();
        // Only the exact name "Denver" yields a place; a name that arrives with blanks around it
        // gets the empty result list. A successful look-up of " Denver " therefore also proves
        // that the form trims the query.
        server.setHandler([](const QString& target) {
            const QString name = QUrlQuery(QUrl(target)).queryItemValue("name");
            if (name == "Denver")
                return LocalHttpServer::Response{
                    200,
                    R"({"results":[{"name":"Denver","admin1":"Colorado","latitude":39.73915,"longitude":-104.9847}]})"};
            return LocalHttpServer::Response{200, R"({"results":[]})"};
        });
    }
    // The connected lambda writes to this fixture, so it is cut before the base class starts its
    // own teardown.
    void TearDown() override
    {
        QObject::disconnect(watch);
        DrawerFixture::TearDown();
    }

    // May be called several times in a test, but only once the drawer exists, since it is
    // dereferenced here. The form is given the address of `keychain` and callbacks that capture
    // the fixture, so it must not outlive the fixture. The counters run on from one form to the
    // next.
    std::unique_ptr<SlotSettingsForm> open(int slot)
    {
        SlotSettingsForm::Environment env;
        env.keychain = &keychain;
        env.sshHosts = [this] {
            ++hostReads;
            return QStringList{"homelab", "nas"};
        };
        env.geoHosts = GeoLookup::Hosts{server.url(), server.url()};
        // The raw pointer is taken before ownership moves to the caller, so that a test can emit
        // the source's signals by hand. The status is already an authorized one, and a fix request
        // can follow at once.
        env.locationSource = [this] {
            auto source = std::make_unique<ScriptedLocationSource>();
            source->status = LocationSource::Authorization::whenInUse;
            location = source.get();
            return source;
        };
        env.timers = timers.factory();
        QObject::disconnect(watch);
        watch = QObject::connect(drawer.get(), &DrawerModel::quorTermSecretsChanged, [this] { ++secretsChanged; });
        return std::make_unique<SlotSettingsForm>(*drawer, slot, std::move(env));
    }

    // Looks a setting up by key, since secretStored(), placeholder() and pickOption() take the
    // setting and not its key. A wrong key fails the test but still returns something usable.
    static const WidgetSetting& field(const SlotSettingsForm& form, const QString& key)
    {
        for (const WidgetSetting& setting : form.settings())
            if (setting.key == key)
                return setting;
        ADD_FAILURE() << "no field " << key.toStdString();
        // Static because a reference to it is returned, and a plain local would be gone by then.
        static const WidgetSetting none;
        return none;
    }

    // Reads the drawer's live list, not what was persisted; storedSlots() serves for that. The
    // slot must exist, as at() does not accept an index outside the list.
    WidgetConfig configOf(int slot) const { return drawer->slotList().at(slot).config; }
    // Gives nullopt when there is no item at all, which keeps a missing secret apart from one
    // stored as an empty string.
    std::optional<QString> stored(const QString& account) const
    {
        const auto it = keyring->items.constFind(account);
        return it == keyring->items.constEnd() ? std::nullopt : std::optional(QString::fromUtf8(*it));
    }
};

} // namespace

TEST_F(FormFixture, LoadsTheWholeDictionaryButNoSecret)
{
    // The stray "apiKey" in the slot's dictionary must come up blank in the form, while "zones",
    // set beside it, is carried along unchanged. The form sits at index 1 and its title counts
    // from one, hence "SLOT 2".
    makeWith(
        {WidgetSlot(WidgetKind(u"stats")),
         WidgetSlot(WidgetKind(u"grok"), false, {{"model", "grok-3"}, {"apiKey", "stray"}, {"zones", "UTC=UTC"}})});
    const auto form = open(1);
    EXPECT_EQ(form->kind(), WidgetKind(u"grok"));
    EXPECT_EQ(form->values(), (WidgetConfig{{"model", "grok-3"}, {"apiKey", ""}, {"zones", "UTC=UTC"}}));
    EXPECT_EQ(form->hosts(), (QStringList{"homelab", "nas"}));
    EXPECT_EQ(hostReads, 1);
    EXPECT_EQ(form->title(), "GROK BOT SETTINGS — SLOT 2");
}

TEST_F(FormFixture, SecretsGoToTheKeyringTrimmedAndNeverIntoTheSlot)
{
    makeWith({WidgetSlot(WidgetKind(u"grok"), false, {{"old", "kept"}})});
    const auto form = open(0);
    form->setValue("apiKey", " \n xai-secret\t\r\n");
    form->setValue("model", "grok-4-fast");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(stored(kXaiAccount), "xai-secret");
    // The whole dictionary is compared, so an "apiKey" entry left in the slot, even a blank one,
    // would fail here. "old" was never touched in the form and has to survive the save.
    EXPECT_EQ(configOf(0), (WidgetConfig{{"model", "grok-4-fast"}, {"old", "kept"}}));
    EXPECT_EQ(storedSlots().at(0).config, configOf(0));
    EXPECT_EQ(secretsChanged, 1);
}

TEST_F(FormFixture, ABlankSecretFieldLeavesTheStoredSecretAlone)
{
    keyring->items.insert(kXaiAccount, "stored");
    makeWith({WidgetSlot(WidgetKind(u"grok"))});
    // A blank field means "keep what is stored", for a null string as well as for mere white
    // space. Deleting a secret therefore takes removeSecret(). Neither pass may announce a change,
    // so the counter is checked after both.
    for (const QString& blank : {QString(), QStringLiteral("  \t \n")}) {
        const auto form = open(0);
        EXPECT_TRUE(form->secretStored(field(*form, "apiKey")));
        EXPECT_EQ(form->placeholder(field(*form, "apiKey")), "•••••••• saved in the keyring (type to replace)");
        form->setValue("apiKey", blank);
        ASSERT_TRUE(form->save());
        EXPECT_EQ(stored(kXaiAccount), "stored");
        EXPECT_FALSE(configOf(0).contains("apiKey"));
    }
    EXPECT_EQ(secretsChanged, 0);
}

TEST_F(FormFixture, AValidationMessageStopsEverything)
{
    makeWith({WidgetSlot(WidgetKind(u"irc"), false, {{"nick", "me"}})});
    const auto form = open(0);
    // The password is fine by itself, but the bad port has to hold it back too: all checks come
    // before the first keyring write, so a refused save leaves neither a new secret nor a changed
    // slot.
    form->setValue("port", "99999");
    form->setValue("password", "pw");
    EXPECT_FALSE(form->save());
    ASSERT_TRUE(form->errors().contains("port"));
    EXPECT_EQ(
        form->errorLines(),
        QStringList{"\u26A0\uFE0E Port (blank = 6697 TLS / 6667 plain): must be between 1 and 65535 \u2014 got 99999"});
    EXPECT_TRUE(keyring->items.isEmpty());
    EXPECT_EQ(configOf(0), (WidgetConfig{{"nick", "me"}}));
    EXPECT_EQ(secretsChanged, 0);
}

// A message line names its field once, and quotes what was typed.
TEST_F(FormFixture, AMessageLineNamesItsFieldOnce)
{
    makeWith({WidgetSlot(WidgetKind(u"stats"))});
    const auto form = open(0);
    // 1e400 is beyond the largest double, about 1.8e308, yet it has to be reported as out of range
    // and quoted as typed. "some" is no number at all and gets the other message, with an example
    // value.
    form->setValue("refresh", "1e400");
    form->setValue("connections", "some");
    EXPECT_FALSE(form->save());
    EXPECT_EQ(
        form->errorLines(),
        (QStringList{"\u26A0\uFE0E Refresh every (seconds, 0.5\u201310): must be between 0.5 and 10 \u2014 got 1e400",
                     "\u26A0\uFE0E Active connections shown (0\u201310): must be a number (e.g. 0)"}));
}

TEST_F(FormFixture, AFailedKeyringWriteStoresNothingUntilALaterSaveWorks)
{
    struct Case {
        WidgetKind kind;
        QString secretKey;
        QString message;
    };
    // Two kinds, because a failed irc write has a message of its own while grok uses the form's
    // general one.
    const QList<Case> cases = {
        {WidgetKind(u"grok"), "apiKey", SlotSettingsForm::secretSaveFailed},
        {WidgetKind(u"irc"), "password", ChatWidgetRules::ircSaveFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.rawValue().toStdString());
        // The store is shared by both passes, so it is emptied for the count of one item at the
        // end to hold.
        keyring->items.clear();
        makeWith({WidgetSlot(c.kind)});
        const auto form = open(0);
        form->setValue(c.secretKey, "s3cret");
        form->setValue("channels", "#one");
        keyring->writeStatus = KeychainStore::failure;
        EXPECT_FALSE(form->save());
        EXPECT_EQ(form->errors(), (WidgetValidation::Messages{{c.secretKey, c.message}}));
        // "channels" was valid, yet it is not in the slot either: the secret has to be written
        // first, and its failure stops the slot from being changed.
        EXPECT_TRUE(configOf(0).isEmpty());

        keyring->writeStatus = KeychainStore::success;
        // The same form is saved again without retyping, so a failed save has to leave the entered
        // values in place.
        ASSERT_TRUE(form->save());
        EXPECT_TRUE(form->errors().isEmpty());
        EXPECT_EQ(configOf(0), (WidgetConfig{{"channels", "#one"}}));
        EXPECT_EQ(keyring->items.size(), 1);
        EXPECT_EQ(keyring->items.first(), "s3cret");
    }
}

TEST_F(FormFixture, WithoutAKeyringNoSecretIsFoundOrSaved)
{
    keyring->items.insert(kXaiAccount, "stored");
    makeWith({WidgetSlot(WidgetKind(u"grok"))});
    // This environment names no keychain. The item planted above must then be invisible, and a
    // typed secret must be refused with a message instead of ending up in the slot's dictionary.
    SlotSettingsForm form(*drawer, 0, {.sshHosts = [] { return QStringList(); }});
    const WidgetSetting& apiKey = field(form, "apiKey");
    EXPECT_FALSE(form.secretStored(apiKey));
    form.setValue("apiKey", "xai-new");
    EXPECT_FALSE(form.save());
    EXPECT_EQ(form.errors(), (WidgetValidation::Messages{{"apiKey", SlotSettingsForm::secretSaveFailed}}));
    form.removeSecret(apiKey);
    EXPECT_EQ(stored(kXaiAccount), "stored");
    EXPECT_TRUE(configOf(0).isEmpty());
}

TEST_F(FormFixture, TheIrcPasswordFollowsTheServerAsTyped)
{
    keyring->items.insert(kExampleAccount, "pw");
    keyring->items.insert(IrcConfig::legacyKeychainAccount, "old global");
    makeWith({WidgetSlot(WidgetKind(u"irc"), false, {{"nick", "Me"}})});
    const auto form = open(0);
    const WidgetSetting& password = field(*form, IrcConfig::passwordKey);
    // The old global item is in the keyring but does not count as this server's password, and
    // without a host the account is not the example one.
    EXPECT_FALSE(form->secretStored(password));
    EXPECT_EQ(form->placeholder(password), "optional");

    // Nothing has been saved yet; the account is worked out from the form's current values. The
    // placeholder keeps the host's capitals as typed, while the account uses lower case.
    form->setValue("host", " irc.Example.org ");
    EXPECT_EQ(form->keychainAccount(password), kExampleAccount);
    EXPECT_TRUE(form->secretStored(password));
    EXPECT_EQ(form->placeholder(password), "•••••••• saved in the keyring for irc.Example.org (type to replace)");

    form->setValue(IrcConfig::passwordKey, "new-pw");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(stored(kExampleAccount), "new-pw");
    // Saving a password for one server also clears away the old global item.
    EXPECT_EQ(stored(IrcConfig::legacyKeychainAccount), std::nullopt);
    EXPECT_FALSE(configOf(0).contains(IrcConfig::passwordKey));
}

TEST_F(FormFixture, RemoveDeletesTheSecretAndTheOldGlobalIrcItem)
{
    keyring->items.insert(kExampleAccount, "pw");
    keyring->items.insert(IrcConfig::legacyKeychainAccount, "old global");
    keyring->items.insert(kXaiAccount, "xai");
    makeWith({WidgetSlot(WidgetKind(u"irc"), false, {{"host", "irc.example.org"}, {"nick", "me"}}),
              WidgetSlot(WidgetKind(u"grok"))});
    auto form = open(0);
    form->setValue(IrcConfig::passwordKey, "half-typed");
    form->removeSecret(field(*form, IrcConfig::passwordKey));
    EXPECT_EQ(form->value(IrcConfig::passwordKey), "");
    EXPECT_FALSE(form->secretStored(field(*form, IrcConfig::passwordKey)));
    // The server's item and the old global one are both gone without a save, and the item of
    // another kind is untouched. The two deletions together count as one change.
    EXPECT_EQ(keyring->items.keys(), QStringList{kXaiAccount});
    EXPECT_EQ(secretsChanged, 1);

    form = open(1);
    form->removeSecret(field(*form, "apiKey"));
    EXPECT_TRUE(keyring->items.isEmpty());
    EXPECT_EQ(form->placeholder(field(*form, "apiKey")), "xai-…");
    EXPECT_EQ(secretsChanged, 2);
}

TEST_F(FormFixture, PickingAnOptionClearsItsMessageAndTypingDoesNot)
{
    makeWith({WidgetSlot(WidgetKind(u"stats"), false, {{"selfcpu", "maybe"}})});
    const auto form = open(0);
    const WidgetSetting& selfcpu = field(*form, "selfcpu");
    EXPECT_EQ(form->selectedOption(selfcpu), "on"); // not an option: the default shows as chosen
    form->setValue("refresh", "12");
    EXPECT_FALSE(form->save());
    // selectedOption() only shows a default; the value is still "maybe" and fails the check, along
    // with 12, which is above the limit of 10.
    EXPECT_EQ(form->errors().keys(), (QStringList{"refresh", "selfcpu"}));

    // Typing a valid value leaves the earlier "refresh" message standing until the next save,
    // whereas pickOption() drops the message of its own field right away.
    form->setValue("refresh", "2");
    form->pickOption(selfcpu, "off");
    EXPECT_EQ(form->errors().keys(), QStringList{"refresh"});
    EXPECT_EQ(form->selectedOption(selfcpu), "off");
    ASSERT_TRUE(form->save());
    EXPECT_EQ(configOf(0), (WidgetConfig{{"selfcpu", "off"}, {"refresh", "2"}}));
}

TEST_F(FormFixture, BusyStylesShowTheirTitles)
{
    makeWith({WidgetSlot(WidgetKind(u"busy"))});
    const auto form = open(0);
    EXPECT_EQ(form->optionLabel(field(*form, "style"), "cracker"), "Password Cracker");
    EXPECT_EQ(form->optionLabel(field(*form, "style"), "random"), "Random");
    // Titles belong to the "style" field alone: the same option text under "speed" comes back as
    // it is.
    EXPECT_EQ(form->optionLabel(field(*form, "speed"), "cracker"), "cracker");
}

TEST_F(FormFixture, SaveDropsBlanksAndKeepsKeysOfAnEarlierKind)
{
    makeWith({WidgetSlot(WidgetKind(u"hex"), false, {{"zones", "UTC=UTC"}, {"blank", " "}})});
    const auto form = open(0);
    // This kind has no fields, so the clean-up at save works on the dictionary itself: " " counts
    // as blank and goes, "zones" stays.
    EXPECT_TRUE(form->settings().isEmpty());
    ASSERT_TRUE(form->save());
    EXPECT_EQ(configOf(0), (WidgetConfig{{"zones", "UTC=UTC"}}));
}

TEST_F(FormFixture, ASlotThatIsGoneOrChangedGetsNothing)
{
    makeWith({WidgetSlot(WidgetKind(u"stats")), WidgetSlot(WidgetKind(u"weather"))});
    // Index 5 is past the two slots, so the form falls back to the stats kind with no values, and
    // saving it reports success without writing.
    auto outside = open(5);
    EXPECT_EQ(outside->kind(), WidgetKind(u"stats"));
    EXPECT_TRUE(outside->values().isEmpty());
    EXPECT_TRUE(outside->save());

    auto form = open(1);
    form->setValue("label", "Paris");
    // The kind changes while the form is open. A "label" meant for weather must not reach the
    // clocks slot now at that index, though save() still returns true.
    drawer->set(1, WidgetKind(u"clocks"));
    EXPECT_TRUE(form->save());
    EXPECT_TRUE(configOf(1).isEmpty());

    form = open(0);
    form->setValue("refresh", "3");
    // Removing slot 0 moves the clocks slot down to index 0. The open form still aims at that
    // index, and its "refresh" must not land in the neighbour.
    drawer->remove(drawer->slotList().at(0));
    EXPECT_TRUE(form->save());
    EXPECT_EQ(drawer->slotCount(), 1);
    EXPECT_TRUE(configOf(0).isEmpty());
}

TEST_F(FormFixture, APlaceLookUpFillsTheCoordinates)
{
    makeWith({WidgetSlot(WidgetKind(u"weather"), false, {{"lat", "100"}, {"lon", "1"}})});
    const auto form = open(0);
    EXPECT_FALSE(form->save());
    ASSERT_TRUE(form->errors().contains("lat"));

    form->lookUpPlace(" \t ");
    EXPECT_EQ(form->geoStatus(), SlotSettingsForm::emptyQueryStatus);
    // A query of blanks is answered by the status alone, with no request sent.
    EXPECT_TRUE(server.targets.isEmpty());

    form->lookUpPlace(" Denver ");
    EXPECT_EQ(form->geoStatus(), "Looking up Denver…");
    // The reply comes in through the event loop, so the status reads "Looking up" until the loop
    // has run.
    ASSERT_TRUE(waitUntil([&] { return form->geoStatus().startsWith("Found"); }));
    EXPECT_EQ(form->geoStatus(), "Found Denver, Colorado (39.739, -104.985)");
    // Fields take four decimals, 39.73915 becoming 39.7392, while the status line shows three. The
    // message left by latitude 100 also goes, without another save.
    EXPECT_EQ(form->value("lat"), "39.7392");
    EXPECT_EQ(form->value("lon"), "-104.9847");
    EXPECT_EQ(form->value("label"), "Denver, Colorado");
    EXPECT_TRUE(form->errors().isEmpty());

    form->lookUpPlace("Atlantis");
    ASSERT_TRUE(waitUntil([&] { return form->geoStatus().startsWith("No place"); }));
    EXPECT_EQ(form->geoStatus(), "No place found for \"Atlantis\"");
    // A search that finds nothing leaves the earlier coordinates alone.
    EXPECT_EQ(form->value("lat"), "39.7392");
}

TEST_F(FormFixture, TheLocationFixKeepsAPlaceNameAndOnlyClearsLatitude)
{
    struct Case {
        std::optional<QString> label;
        QString expected;
    };
    // Only a missing or empty label is replaced by "Here". Two blanks count as a name and stay,
    // since the label is not trimmed for this test.
    const QList<Case> cases = {{std::nullopt, "Here"}, {"", "Here"}, {"Paris", "Paris"}, {"  ", "  "}};
    for (const Case& c : cases) {
        WidgetConfig config{{"lat", "100"}, {"lon", "500"}};
        if (c.label)
            config.insert("label", *c.label);
        makeWith({WidgetSlot(WidgetKind(u"weather"), false, config)});
        const auto form = open(0);
        EXPECT_FALSE(form->save());
        form->useMyLocation();
        EXPECT_EQ(form->geoStatus(), SlotSettingsForm::locatingStatus);
        // Each pass opens a new form and so gets a new source, whose count starts again; one call
        // has to lead to exactly one request.
        ASSERT_EQ(location->fixRequests, 1);
        emit location->fixesArrived({{48.85661, 2.35222}});
        drain();
        EXPECT_EQ(form->geoStatus(), SlotSettingsForm::usingLocationStatus);
        EXPECT_EQ(form->value("lat"), "48.8566");
        EXPECT_EQ(form->value("lon"), "2.3522");
        EXPECT_EQ(form->value("label"), c.expected);
        // Latitude 100 and longitude 500 were both refused. The fix puts good values in both
        // fields, but the "lon" message stays up until the next save.
        EXPECT_EQ(form->errors().keys(), QStringList{"lon"});
    }
}

TEST_F(FormFixture, ALocationFailureOnlyChangesTheStatus)
{
    makeWith({WidgetSlot(WidgetKind(u"weather"), false, {{"label", "Denver"}})});
    const auto form = open(0);
    form->useMyLocation();
    emit location->failed(QStringLiteral("no location service is available"));
    drain();
    EXPECT_EQ(form->geoStatus(), "Couldn't get a location fix (no location service is available).");
    EXPECT_EQ(form->values(), (WidgetConfig{{"label", "Denver"}}));

    // The form can ask again after a failure. This time no signal is sent; the fixture's timers
    // are moved on to the time limit, so the test does not really wait.
    form->useMyLocation();
    timers.advance(OneShotLocator::timeout);
    drain();
    EXPECT_EQ(form->geoStatus(), OneShotLocator::timedOutMessage);
}
