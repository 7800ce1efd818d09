// The network model over scripted counters, routes, radio and connections.
#include "core/network/NetModel.h"

#include "platform/LinkWatch.h"
#include "platform/WifiRadio.h"
#include "support/TestLoop.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QCoreApplication>);

using Kind = NetIface::Kind;

// Hands out whatever reading the test has set, name included, even when withName is false. The
// test can thus see that a name nobody asked for does not reach the interface list.
struct FakeRadio : WifiRadio {
    std::optional<WifiReading> reading;
    int reads = 0;
    QList<bool> withNames;
    std::optional<WifiReading> read(const QString&, bool withName) override
    {
        ++reads;
        withNames << withName;
        return reading;
    }
};

// A watch that may have failed to start.
struct ScriptedWatch : LinkWatch {
    // Points at the flag in Scripted, so it must be set before the first call of isWatching.
    const bool* watching = nullptr;
    bool isWatching() const override { return *watching; }
};

// A machine whose counters, addresses, routes and clock the test moves by hand.
struct Scripted {
    // The sources below hold a pointer to this object. It has to outlive the model, which is why
    // each test declares it first.
    QMap<QString, IfCounters> counters;
    QMap<QString, QString> addresses;
    QMap<QString, Kind> kinds;
    RouteTable routes;
    QDateTime clock = QDateTime(QDate(2026, 12, 9), QTime(12, 0, 0), Qt::UTC);
    bool visible = true;
    FakeRadio radio;
    int kindReads = 0;
    int polls = 0;
    QList<int> rows; // of each poll
    // Callbacks of polls that were started and not yet answered. A poll counts as running until
    // the test takes its callback out and calls it, so the test decides when it ends.
    QList<std::function<void(QList<NetConn>)>> pending;
    // The model owns the watch; this is a plain pointer for sending its signal. It is null until
    // the model asks for a watch, so tests check it before use.
    LinkWatch* watch = nullptr;
    bool watching = true;
    QMap<QString, std::uint64_t> speeds;
    QMap<QString, int> speedReads;
    int addressReads = 0;

    // Connects the model to the fields above. The functions read them anew at each call, so a
    // change by the test shows at the model's next read, and the counters beside them record how
    // often that happened.
    NetModel::Sources sources()
    {
        NetModel::Sources s;
        s.counters = [this] { return counters; };
        s.addresses = [this] {
            ++addressReads;
            return addresses;
        };
        s.linkSpeed = [this](const QString& name) {
            ++speedReads[name];
            return speeds.value(name);
        };
        s.kinds = [this] {
            ++kindReads;
            return kinds;
        };
        s.routes = [this] { return routes; };
        // The raw pointer is kept before ownership passes to the caller.
        s.watch = [this] {
            auto w = std::make_unique<ScriptedWatch>();
            w->watching = &watching;
            watch = w.get();
            return w;
        };
        s.radio = &radio;
        s.visible = [this] { return visible; };
        s.clock = [this] { return clock; };
        // Starts nothing; it notes the wanted number of rows and stores the callback.
        s.connections = [this](QObject*, int shown, std::function<void(QList<NetConn>)> done) {
            ++polls;
            rows << shown;
            pending << done;
        };
        // Captures nothing, so it does not matter to Scripted when or where the model runs it.
        s.lookUp = [](const QString& address) { return QStringLiteral("name-of-") + address; };
        return s;
    }

    // Moves only the clock. No sample is taken until the test calls tick.
    void advance(double seconds) { clock = clock.addMSecs(qint64(seconds * 1000)); }
};

IfCounters bytes(std::uint64_t in, std::uint64_t out, std::uint64_t inPk = 0, std::uint64_t outPk = 0)
{
    IfCounters c;
    c.ibytes = in;
    c.obytes = out;
    c.ipk = inPk;
    c.opk = outPk;
    return c;
}

} // namespace

TEST(NetModel, RatesFollowTheCountersOverTheInterval)
{
    Scripted m;
    m.kinds = {{"eth0", Kind::ethernet}};
    m.addresses = {{"eth0", "10.0.0.5"}};
    m.counters = {{"eth0", bytes(1000, 500, 10, 5)}};
    NetModel model(m.sources());
    model.attach();
    // The first sample comes at once against the baseline just taken; its interval counts as 0.2 s.
    ASSERT_EQ(model.ifaces().size(), 1);
    EXPECT_EQ(model.ifaces()[0].inRate, 0);
    EXPECT_EQ(model.ifaces()[0].inHist, QList<double>{0});

    // Only 0.05 s have passed, but the interval counts as at least 0.2 s: 100 bytes give 500 per
    // second, not 2000, and one packet gives 5.
    m.advance(0.05);
    m.counters["eth0"] = bytes(1100, 520, 12, 6);
    model.tick();
    EXPECT_DOUBLE_EQ(model.ifaces()[0].inRate, 100 / 0.2);
    EXPECT_DOUBLE_EQ(model.ifaces()[0].outPk, 1 / 0.2);

    // From here the real interval counts: 2000 bytes in over 2 s are 1000 per second, 20 out are
    // 10, and 10 packets are 5.
    m.advance(2);
    m.counters["eth0"] = bytes(3100, 540, 22, 6);
    model.tick();
    const NetIface& f = model.ifaces()[0];
    EXPECT_DOUBLE_EQ(f.inRate, 1000);
    EXPECT_DOUBLE_EQ(f.outRate, 10);
    EXPECT_DOUBLE_EQ(f.inPk, 5);
    EXPECT_EQ(f.inHist, (QList<double>{0, 500, 1000}));
    EXPECT_EQ(f.totalIn, 3100u);
    EXPECT_EQ(model.updated(), m.clock);

    // A counter that went back (the interface was reset) gives 0 for that sample only.
    m.advance(1);
    // The incoming counter falls from 3100 to 100, while the outgoing one rises from 540 to 600
    // and still gives its 60 per second. Each counter is judged by itself.
    m.counters["eth0"] = bytes(100, 600, 22, 6);
    model.tick();
    EXPECT_EQ(model.ifaces()[0].inRate, 0);
    EXPECT_DOUBLE_EQ(model.ifaces()[0].outRate, 60);
    model.detach();
}

TEST(NetModel, HistoriesKeepTheLastSixtyAndAHiddenWindowAddsOne)
{
    Scripted m;
    m.kinds = {{"eth0", Kind::ethernet}};
    m.addresses = {{"eth0", "10.0.0.5"}};
    m.counters = {{"eth0", bytes(0, 0)}};
    NetModel model(m.sources());
    model.attach();
    // Together with the sample taken by attach this makes 71, more than a history holds.
    for (int i = 1; i <= 70; ++i) {
        m.advance(1);
        m.counters["eth0"] = bytes(std::uint64_t(i) * 1000, 0);
        model.tick();
    }
    EXPECT_EQ(model.ifaces()[0].inHist.size(), NetModel::historyLimit);
    EXPECT_EQ(model.ifaces()[0].outHist.size(), NetModel::historyLimit);

    // A minute unseen: nothing is read, then one sample averages the whole minute.
    m.visible = false;
    const QDateTime shown = model.updated();
    for (int i = 0; i < 60; ++i) {
        m.advance(1);
        m.counters["eth0"].ibytes += 500;
        model.tick();
    }
    EXPECT_EQ(model.updated(), shown);
    m.visible = true;
    m.advance(1);
    // The 61st addition of 500 bytes: 30500 bytes over 61 s give a rate of 500. Had the hidden
    // ticks been sampled, the interval would be one second.
    m.counters["eth0"].ibytes += 500;
    model.tick();
    EXPECT_DOUBLE_EQ(model.ifaces()[0].inRate, 500);
    EXPECT_EQ(model.ifaces()[0].inHist.size(), NetModel::historyLimit);
    // The entry before the newest is still a 1000 from before the window was hidden, so the unseen
    // minute added a single value.
    EXPECT_DOUBLE_EQ(model.ifaces()[0].inHist.at(NetModel::historyLimit - 2), 1000);
    model.detach();
}

TEST(NetModel, ListsKindsRecordedAndThePrimaryInDefaultEthernetNameOrder)
{
    Scripted m;
    // lo, tun0 and veth9 get addresses and counters below but no kind, which keeps them out of the
    // list until one of them is the primary interface.
    m.kinds = {{"en0", Kind::wifi}, {"en1", Kind::wifi}, {"en7", Kind::ethernet}, {"en8", Kind::ethernet}};
    m.routes.primary = "en1";
    for (const char* name : {"lo", "en0", "en1", "en7", "en8", "tun0", "veth9"}) {
        m.addresses.insert(name, "10.1.1.1");
        m.counters.insert(name, bytes(1, 1));
    }
    m.counters.remove("en8");
    m.addresses.insert("en8", "10.1.1.8"); // an address without counters is left out
    NetModel model(m.sources());
    model.attach();
    QStringList names;
    for (const NetIface& f : model.ifaces())
        names << f.name;
    // en1 leads as the default although it is Wi-Fi; then Ethernet comes before Wi-Fi, so en7
    // precedes en0.
    EXPECT_EQ(names, (QStringList{"en1", "en7", "en0"}));
    EXPECT_TRUE(model.ifaces()[0].isDefault);

    // A tunnel that becomes the primary interface is listed as a plain link, with the router it names.
    m.routes = {"tun0", {{"tun0", "10.8.0.1"}}};
    // A fatal check, because the next line would dereference a null pointer.
    ASSERT_NE(m.watch, nullptr);
    emit m.watch->changed();
    model.tick();
    ASSERT_EQ(model.ifaces()[0].name, "tun0");
    EXPECT_EQ(model.ifaces()[0].kind, Kind::other);
    EXPECT_EQ(model.ifaces()[0].gateway, "10.8.0.1");
    model.detach();
}

// A sample reads the counters only: the link speeds when an interface comes (or comes back), and the
// speeds and addresses again after the watch tells of a link change, or each time without a working watch.
TEST(NetModel, LinkSpeedsAndAddressesAreReadWhenTheLinksChangeOnly)
{
    // One scenario: act runs after attach, and the expected numbers are totals that include the
    // reads made by attach itself.
    struct Case {
        const char* what;
        bool watching;
        std::function<void(Scripted&, NetModel&)> act;
        int eth0Reads;
        int wlan0Reads;
        int addressReads;
        std::uint64_t eth0Baud;
    };
    // The inner function copies n, which is gone once the outer call has returned.
    const auto ticks = [](int n) {
        return [n](Scripted& m, NetModel& model) {
            for (int i = 0; i < n; ++i) {
                m.advance(1);
                m.counters["eth0"].ibytes += 100;
                model.tick();
            }
        };
    };
    // The new speed is in place before the signal, so the tick after it must read the changed
    // value.
    const auto linkChange = [](Scripted& m, NetModel& model) {
        m.speeds["eth0"] = 100'000'000;
        emit m.watch->changed();
        model.tick();
    };
    // The signal concerns the links as a whole: eth0's speed is read again too, although only
    // wlan0 is new.
    const auto wlanComes = [](Scripted& m, NetModel& model) {
        m.kinds["wlan0"] = Kind::wifi;
        m.addresses["wlan0"] = "192.168.1.20";
        m.counters["wlan0"] = bytes(0, 0);
        emit m.watch->changed();
        model.tick();
    };
    // Only the counters vanish and return, with no signal from the watch. The comeback alone must
    // cause a new speed read, while the addresses are not read again.
    const auto eth0GoesAndComesBack = [](Scripted& m, NetModel& model) {
        const IfCounters kept = m.counters.take("eth0");
        model.tick();
        EXPECT_TRUE(model.ifaces().isEmpty());
        m.counters["eth0"] = kept;
        model.tick();
    };
    // Attach reads each once. Without a working watch, five samples add five address reads, 1 + 5
    // = 6, but the speed of an interface that stays is still read only once.
    const Case cases[] = {
        {"samples", true, ticks(5), 1, 0, 1, 1'000'000'000},
        {"a link change", true, linkChange, 2, 0, 2, 100'000'000},
        {"an interface comes", true, wlanComes, 2, 1, 2, 1'000'000'000},
        {"an interface goes and comes back", true, eth0GoesAndComesBack, 2, 0, 1, 1'000'000'000},
        {"samples without a working watch", false, ticks(5), 1, 0, 6, 1'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted m;
        m.watching = c.watching;
        m.kinds = {{"eth0", Kind::ethernet}};
        m.addresses = {{"eth0", "10.0.0.5"}};
        m.counters = {{"eth0", bytes(0, 0)}};
        m.speeds = {{"eth0", 1'000'000'000}};
        NetModel model(m.sources());
        model.attach();
        ASSERT_NE(m.watch, nullptr);
        c.act(m, model);
        EXPECT_EQ(m.speedReads.value("eth0"), c.eth0Reads);
        EXPECT_EQ(m.speedReads.value("wlan0"), c.wlan0Reads);
        EXPECT_EQ(m.addressReads, c.addressReads);
        ASSERT_FALSE(model.ifaces().isEmpty());
        // The list may also hold wlan0, so eth0 is found by name and not by position.
        for (const NetIface& f : model.ifaces()) {
            if (f.name == "eth0") {
                EXPECT_EQ(f.baud, c.eth0Baud);
            }
        }
        model.detach();
    }
}

TEST(NetModel, SortOrderTable)
{
    struct Case {
        QString name;
        Kind kind;
        bool isDefault;
    };
    // en8 stands before en7 and a Wi-Fi device comes first, so neither the name order nor the kind
    // order can come out right by leaving the input as it is.
    const Case cases[] = {{"en0", Kind::wifi, false},
                          {"en8", Kind::ethernet, false},
                          {"en1", Kind::wifi, true},
                          {"utun3", Kind::other, false},
                          {"en7", Kind::ethernet, false}};
    QList<NetIface> list;
    for (const Case& c : cases) {
        NetIface f;
        f.name = c.name;
        f.kind = c.kind;
        f.isDefault = c.isDefault;
        list << f;
    }
    NetModel::sort(list);
    QStringList names;
    for (const NetIface& f : list)
        names << f.name;
    // Wi-Fi and other links are not ordered against each other, only by name.
    EXPECT_EQ(names, (QStringList{"en1", "en7", "en8", "en0", "utun3"}));
}

TEST(NetModel, AttachCountsUsersAndOnlyTheLastDetachStops)
{
    Scripted m;
    NetModel model(m.sources());
    EXPECT_FALSE(model.isSampling());
    model.attach();
    model.attach();
    EXPECT_EQ(m.kindReads, 1); // the second user starts nothing
    EXPECT_TRUE(model.isSampling());
    model.detach();
    EXPECT_TRUE(model.isSampling());
    model.detach();
    EXPECT_FALSE(model.isSampling());
    model.detach(); // unmatched: stays at zero
    EXPECT_EQ(model.users(), 0);
    // One attach must be enough to start again. Had the unmatched detach taken the count to -1,
    // this would only bring it back to zero.
    model.attach();
    EXPECT_TRUE(model.isSampling());
    model.detach();
}

// Given a shared wake, the model samples on it instead of a timer of its own: one wait at a time, each
// for the next whole second, and none once the last user is gone.
TEST(NetModel, SamplesOnTheProgramsSharedWakeWhenGivenOne)
{
    Scripted m;
    NetModel::Sources sources = m.sources();
    struct Wait {
        // Becomes null by itself when the receiver is destroyed, which is how the test sees that a
        // wait has been called off.
        QPointer<QObject> receiver;
        int ms = 0;
        std::function<void()> fire;
    };
    QList<Wait> waits;
    // Stands in for the shared wake: it stores the request, and nothing fires until the test calls
    // it.
    sources.after = [&](QObject* receiver, int ms, std::function<void()> fire) {
        waits.append({receiver, ms, std::move(fire)});
    };
    NetModel model(std::move(sources));
    int changes = 0;
    QObject::connect(&model, &NetModel::changed, [&] { ++changes; });

    model.attach();
    ASSERT_EQ(waits.size(), 1);
    EXPECT_TRUE(model.isSampling());
    // The check allows a range of 100 to 1100 ms and does not fix an exact delay.
    EXPECT_GE(waits[0].ms, 100);
    EXPECT_LE(waits[0].ms, 1100);
    for (int second = 0; second < 3; ++second) {
        const int before = changes;
        waits.last().fire();
        EXPECT_GT(changes, before) << "a sample";
        // One wait comes from attach and one from each firing: after the first firing there are
        // two, after the third four.
        ASSERT_EQ(waits.size(), second + 2) << "and the next wait";
        EXPECT_TRUE(waits.last().receiver);
    }
    model.detach();
    EXPECT_FALSE(model.isSampling());
    EXPECT_FALSE(waits.last().receiver) << "the wait is over with the last user";
}

TEST(NetModel, RadioReadingsAreReusedForThreeSecondsAndTheNameFollowsTheSetting)
{
    Scripted m;
    m.kinds = {{"wlan0", Kind::wifi}};
    m.addresses = {{"wlan0", "192.168.1.20"}};
    m.counters = {{"wlan0", bytes(0, 0)}};
    m.radio.reading = WifiReading{-61, -92, 36, 2, 433.3, QStringLiteral("Home")};
    NetModel model(m.sources());
    model.attach();
    // A copy, since f is filled again after later samples.
    NetIface f = model.ifaces()[0];
    EXPECT_EQ(f.rssi, -61);
    EXPECT_EQ(f.noise, -92);
    // The channel text joins channel 36 with band code 2, which stands for 5G.
    EXPECT_EQ(f.channel, QStringLiteral("36 · 5G"));
    EXPECT_EQ(f.txRate, 433.3);
    EXPECT_EQ(f.ssid, std::nullopt); // not asked for
    EXPECT_EQ(m.radio.reads, 1);

    // Just inside the three seconds, so the stored reading is used and the radio is not asked.
    m.advance(2.9);
    model.tick();
    EXPECT_EQ(m.radio.reads, 1);
    EXPECT_EQ(model.ifaces()[0].rssi, -61);

    // The clock does not move before the next tick, so only the emptied cache can explain a second
    // read.
    model.setSSID(true);
    EXPECT_EQ(model.ssidState(), "on"); // no permission to ask for on Linux
    model.tick();
    EXPECT_EQ(m.radio.reads, 2); // the cache was emptied
    EXPECT_EQ(model.ifaces()[0].ssid, QStringLiteral("Home"));

    model.setSSID(false);
    EXPECT_EQ(model.ssidState(), "off");
    // Zero means that the radio did not report the value: signal, noise and rate must become empty
    // and not show as 0. Without a known band the channel is the bare number. The new reading
    // arrives although no time has passed, so switching the name off empties the cache as well.
    m.radio.reading = WifiReading{0, 0, 149, 0, 0, std::nullopt};
    model.tick();
    f = model.ifaces()[0];
    EXPECT_EQ(f.ssid, std::nullopt);
    EXPECT_EQ(f.rssi, std::nullopt);
    EXPECT_EQ(f.noise, std::nullopt);
    EXPECT_EQ(f.txRate, std::nullopt);
    EXPECT_EQ(f.channel, QStringLiteral("149"));
    model.detach();
}

TEST(NetModel, ChannelTexts)
{
    struct Case {
        int channel;
        int band;
        QString text;
    };
    // Codes 1, 2 and 3 add a band to the text; 0 and a code with no meaning here, such as 7, leave
    // just the channel.
    const Case cases[] = {{36, 2, "36 · 5G"}, {6, 1, "6 · 2.4G"}, {5, 3, "5 · 6G"}, {149, 0, "149"}, {11, 7, "11"}};
    for (const Case& c : cases)
        EXPECT_EQ(NetModel::channelText(c.channel, c.band), c.text);
}

TEST(NetModel, ConnectionsArePolledEveryThreeSecondsAndNeverTwiceAtOnce)
{
    Scripted m;
    NetModel model(m.sources());
    model.attach();
    // The first poll starts with attach and does not wait for a period to pass.
    EXPECT_EQ(m.polls, 1);
    m.advance(3);
    model.tick();
    EXPECT_EQ(m.polls, 1); // the first is still running
    NetConn c;
    c.app = "curl";
    c.remote = "127.0.0.1";
    c.port = "443";
    // Taking the callback out and calling it ends the running poll and delivers one connection.
    m.pending.takeFirst()({c});
    EXPECT_EQ(model.conns(), QList<NetConn>{c});
    // Four seconds after the first poll began, but only one after its answer, no new poll starts;
    // two seconds later it is due.
    m.advance(1);
    model.tick();
    EXPECT_EQ(m.polls, 1);
    m.advance(2);
    model.tick();
    EXPECT_EQ(m.polls, 2);
    // An empty answer replaces the earlier list and is not taken for a failed poll.
    m.pending.takeFirst()({});
    EXPECT_TRUE(model.conns().isEmpty());
    model.detach();
}

// The poll runs whether or not a list shows; only the rows on screen get their processes looked up.
TEST(NetModel, PollsAskForTheOwnersOfAsManyRowsAsTheLongestListShows)
{
    Scripted m;
    NetModel model(m.sources());
    // These two objects only serve as keys that tell one list on screen from the other.
    const QObject first;
    const QObject second;
    model.attach();
    // Attach has started one poll, and each round ends the running one and lets the next begin,
    // which makes three, all for 0 rows.
    for (int i = 0; i < 2; ++i) {
        m.pending.takeFirst()({});
        m.advance(3);
        model.tick();
    }
    EXPECT_EQ(m.rows, (QList<int>{0, 0, 0}));

    model.showConnections(&first, 3); // a list comes into view: its processes are looked up at once
    EXPECT_EQ(m.rows.size(), 3);      // the running poll is not doubled…
    m.pending.takeFirst()({});
    EXPECT_EQ(m.rows, (QList<int>{0, 0, 0, 3})); // …but followed by one for the list
    m.pending.takeFirst()({});
    model.showConnections(&second, 2); // fewer rows than already looked up: the usual period
    EXPECT_EQ(m.polls, 4);
    // Ten is more than the three already looked up and no poll is running, so one starts at once,
    // without a tick.
    model.showConnections(&second, 10);
    EXPECT_EQ(m.rows.back(), 10);
    EXPECT_EQ(model.shownConnections(), 10);
    m.pending.takeFirst()({});

    // Zero withdraws the second list. The longest one left shows 3 rows, and the next regular poll
    // asks for that many.
    model.showConnections(&second, 0);
    m.advance(3);
    model.tick();
    EXPECT_EQ(m.rows.back(), 3);
    m.pending.takeFirst()({});
    model.showConnections(&first, 0);
    m.advance(3);
    model.tick();
    EXPECT_EQ(m.rows.back(), 0);
    m.pending.takeFirst()({});
    // Three polls before a list was shown, two started at once for longer lists and two regular
    // ones after the lists shrank.
    EXPECT_EQ(m.polls, 7);
    model.detach();

    model.showConnections(&first, 5); // not sampling: nothing runs
    EXPECT_EQ(m.polls, 7);
}

TEST(NetModel, AtMostEightLookUpsRunAndEveryAnswerIsKept)
{
    Scripted m;
    NetModel model(m.sources());
    // The model is not attached: names can be resolved without sampling. The ninth request exceeds
    // the limit of eight and is dropped, not queued.
    for (int i = 1; i <= 9; ++i)
        model.resolve(QStringLiteral("127.0.0.%1").arg(i));
    EXPECT_EQ(model.resolvingCount(), NetModel::maxLookUps);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.resolvingCount() == 0; }));
    EXPECT_EQ(model.names().size(), 8);
    EXPECT_EQ(model.display("127.0.0.1"), "name-of-127.0.0.1");
    EXPECT_EQ(model.display("127.0.0.9"), "127.0.0.9"); // waits for a later poll
    // Asking again works now that the earlier look-ups have finished and made room.
    model.resolve("127.0.0.9");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.resolvingCount() == 0; }));
    EXPECT_EQ(model.display("127.0.0.9"), "name-of-127.0.0.9");
}

TEST(NetModel, RealLookUpOfLoopbackAndAnAddressWithoutAName)
{
    NetModel model(NetModel::Sources::system(nullptr, {}));
    // 127.0.0.1 has a name in every /etc/hosts; 127.255.255.254 normally has none and stays itself.
    model.resolve("127.0.0.1");
    model.resolve("127.255.255.254");
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.resolvingCount() == 0; }));
    EXPECT_NE(model.display("127.0.0.1"), "127.0.0.1");
    // The look-up that found no name is stored as well, so the address has an entry.
    EXPECT_TRUE(model.names().contains("127.255.255.254"));
}

TEST(NetModel, ListsThisMachinesPrimaryLinkFirst)
{
    NetModel::Sources s = NetModel::Sources::system(nullptr, {});
    // An empty function in place of the connection source; the model then has to run without
    // polling.
    s.connections = {}; // the tool's run has tests of its own
    NetModel model(s);
    model.attach();
    const QMap<QString, IfCounters> counters = IfStats::read();
    const QMap<QString, QString> addresses = IfStats::addresses();
    for (const NetIface& f : model.ifaces()) {
        EXPECT_TRUE(counters.contains(f.name)) << f.name.toStdString();
        // The address is compared with a fresh read of the system, so the list must not hold an
        // outdated one.
        EXPECT_EQ(addresses.value(f.name), f.ip);
        // Attach leaves exactly one history value: the baseline read before the first sample adds
        // none.
        EXPECT_EQ(f.inHist.size(), 1);
    }
    // Whatever carries the default route is shown, first, even when it is no Wi-Fi or Ethernet device.
    const QString primary = model.routes().primary;
    // A machine without a default route, or whose primary interface has no address or counters,
    // cannot meet the checks inside, so they are skipped there.
    if (!primary.isEmpty() && addresses.contains(primary) && counters.contains(primary)) {
        // Stops the test here if the list is empty, because front() on an empty list is undefined.
        ASSERT_FALSE(model.ifaces().isEmpty());
        EXPECT_EQ(model.ifaces().front().name, primary);
        EXPECT_TRUE(model.ifaces().front().isDefault);
    }
    model.detach();
    EXPECT_FALSE(model.isSampling());
}
