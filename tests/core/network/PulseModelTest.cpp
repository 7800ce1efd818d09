// The pulse model: pinned hosts, outages counted once, loss and the prompt's signal bars.
#include "core/network/PulseModel.h"

#include <gtest/gtest.h>

using T = PulseModel::Transition;
using Results = PulseModel::Results;

namespace {

// An empty optional is a ping that got no reply; a value is the reply time in milliseconds.
const std::optional<double> miss;

// Fills a Track by hand instead of through record(), so the miss count and the time of the first
// miss keep their defaults and only figures taken from the samples can be checked on it.
PulseModel::Track trackOf(const QList<std::optional<double>>& samples, bool down = false)
{
    PulseModel::Track t;
    t.samples = samples;
    t.down = down;
    return t;
}

// A model whose hosts have the given histories, fed one cycle at a time.
PulseModel modelOf(const QList<QList<std::optional<double>>>& histories, double interval = 2)
{
    QStringList hosts;
    for (qsizetype i = 0; i < histories.size(); ++i)
        hosts.append(QStringLiteral("h%1").arg(i));
    PulseModel model(hosts);
    qsizetype longest = 0;
    for (const auto& h : histories)
        longest = std::max(longest, h.size());
    // A host whose history has run out is left out of the later cycles, which leaves its track as
    // it was. With {{1.0}, {miss, miss}}, cycle 0 records h0 = 1.0 and h1 = miss, and cycle 1
    // records h1 alone. At the default 2 s interval that second miss is what takes h1 down.
    for (qsizetype cycle = 0; cycle < longest; ++cycle) {
        Results results;
        for (qsizetype i = 0; i < histories.size(); ++i)
            if (cycle < histories[i].size())
                results.insert(hosts[i], histories[i][cycle]);
        model.record(results, interval);
    }
    return model;
}

} // namespace

TEST(PulseModel, ReadsTheHostList)
{
    struct Case {
        QString text;
        QStringList hosts;
    };
    // Commas and white space both separate names. Repeats are found without regard to case and the
    // first spelling stays. A name that could pass for an option or holds shell characters is
    // dropped without using up a place, and the list ends after eight names.
    const Case cases[] = {
        {PulseModel::defaultHosts, {"gateway", "1.1.1.1", "8.8.8.8"}},
        {"NAS, nas router", {"NAS", "router"}},
        {"Gateway", {"Gateway"}},
        {"gateway, Gateway", {"gateway"}},
        {"-oProxyCommand=x, a;b, ok", {"ok"}},
        {"\tweb\t\nweb2", {"web", "web2"}},
        {"a b c d e f g h i j", {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"-x, a, -x, b", {"a", "b"}},
        {"", {}},
        {" , ,", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PulseModel::parseHosts(c.text), c.hosts) << c.text.toStdString();
}

TEST(PulseModel, CountsOneOutageOnceEachWay)
{
    // One record() call and the state it must leave behind. The steps of a case share a model, so
    // each builds on the misses counted before it.
    struct Step {
        std::optional<double> result;
        QList<T> transitions;
        int misses;
        bool down;
    };
    struct Case {
        const char* name;
        double interval;
        QList<Step> steps;
    };
    const QString h = QStringLiteral("router");
    // The interval decides how many misses in a row make an outage: two at 2 s, one at 5 s. Only
    // the miss that crosses that limit reports a transition, so the third miss in the first case
    // reports nothing. A reply sets the count back to 0, and the miss after it counts as 1 again.
    const Case cases[] = {
        {"2 s: two misses go down",
         2,
         {{1.0, {}, 0, false},
          {miss, {}, 1, false},
          {miss, {T::wentDown(h)}, 2, true},
          {miss, {}, 3, true},
          {4.0, {T::cameBack(h)}, 0, false},
          {miss, {}, 1, false}}},
        {"5 s: one miss goes down", 5, {{1.0, {}, 0, false}, {miss, {T::wentDown(h)}, 1, true}}},
        {"5 s: a new host that misses goes down at once", 5, {{miss, {T::wentDown(h)}, 1, true}}},
        {"a reply while up reports nothing", 2, {{3.0, {}, 0, false}, {3.0, {}, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PulseModel model({h});
        for (const Step& s : c.steps) {
            EXPECT_EQ(model.record({{h, s.result}}, c.interval), s.transitions);
            EXPECT_EQ(model.track(h).misses, s.misses);
            EXPECT_EQ(model.track(h).down, s.down);
        }
    }
}

TEST(PulseModel, ReportsInHostOrderAndLeavesUnpingedHostsAlone)
{
    PulseModel model({"b", "a", "c"});
    // Everything starts with a reply. At 5 s a single miss is enough, so the next cycle must
    // report both outages at once and their order can be seen.
    model.record({{"a", 1.0}, {"b", 1.0}, {"c", 1.0}}, 5);
    // Map order is a, b, c; the list order b, a wins. "c" is left out of this cycle, "x" is not listed.
    EXPECT_EQ(model.record({{"a", miss}, {"b", miss}, {"x", miss}}, 5), (QList<T>{T::wentDown("b"), T::wentDown("a")}));
    EXPECT_EQ(model.track("c").samples.size(), 1);
    EXPECT_FALSE(model.tracks().contains("x"));
    // The host that was left out still counts as up on the strength of its earlier reply.
    EXPECT_EQ(model.upCount(), 1);
    EXPECT_EQ(model.downCount(), 2);

    // A cycle without results must not touch any state, so the whole model is compared with a
    // copy.
    const PulseModel before = model;
    EXPECT_TRUE(model.record({}, 5).isEmpty());
    EXPECT_EQ(model, before);
}

TEST(PulseModel, KeepsHistoryOfHostsThatStayListed)
{
    PulseModel model({"a", "b"});
    model.record({{"a", 1.0}, {"b", 2.0}}, 2);
    // Taking a host off the list drops its track, so listing it again on the next line starts it
    // from nothing, while the host that stayed keeps its sample.
    model.setHosts({"b"});
    model.setHosts({"a", "b"});
    EXPECT_FALSE(model.track("a").known());
    EXPECT_EQ(model.track("b").samples, (QList<std::optional<double>>{2.0}));
}

TEST(PulseModel, KeepsTheLastSixtySamples)
{
    PulseModel model({"a"});
    // Samples 0 to 60 are one more than the window holds, so 0 falls out and 1 becomes the oldest.
    for (int i = 0; i < 61; ++i)
        model.record({{"a", double(i)}}, 2);
    const auto samples = model.track("a").samples;
    ASSERT_EQ(samples.size(), PulseModel::window);
    EXPECT_EQ(samples.first(), 1.0);
    EXPECT_EQ(samples.last(), 60.0);
}

TEST(PulseModel, TrackFigures)
{
    // Loss is rounded to the nearest whole percent, with halves going up: 1 of 40 is 2.5 and gives
    // 3, 1 of 25 is exactly 4, and 1 of 22 is about 4.5 and gives 5. An empty track has no loss.
    QList<std::optional<double>> oneIn40(39, 10.0);
    oneIn40.append(miss);
    EXPECT_EQ(trackOf(oneIn40).lossPercent(), 3);
    EXPECT_EQ(trackOf(QList<std::optional<double>>(24, 1.0) << miss).lossPercent(), 4);
    EXPECT_EQ(trackOf(QList<std::optional<double>>(21, 1.0) << miss).lossPercent(), 5);
    EXPECT_EQ(trackOf({}).lossPercent(), 0);
    // Misses are left out of the average instead of counting as zero: (2 + 4) / 2 = 3.
    EXPECT_EQ(trackOf({2.0, miss, 4.0}).average(), 3.0);
    EXPECT_EQ(trackOf({miss}).average(), std::nullopt);
    // This is the latest sample, not the latest reply, so a miss at the end leaves no value even
    // though 2.0 came before it.
    EXPECT_EQ(trackOf({2.0, miss}).now(), std::nullopt);
    PulseModel::Track silent;
    silent.misses = 3;
    // 3 misses at 2.5 s make 7.5 s, rounded to 8.
    EXPECT_EQ(silent.silentSeconds(2.5), 8);
}

// Down 312 s at a 2 s interval, then the interval set to 10 s: the down time is the time since the first
// unanswered ping went out, not the misses times the interval of the moment.
TEST(PulseModel, DownTimeIsTheTimeSinceTheFirstMiss)
{
    const double t0 = 5000;
    PulseModel model(QStringList{"a"});
    model.record({{"a", 12.0}}, 2, t0 - 2);
    // Declared outside the loop because the second loop and the later pings carry on from the same
    // clock.
    double at = t0;
    // 312 s in steps of 2 s give 156 misses. The three at 10 s below bring them to 159 and leave
    // the clock at t0 + 342.
    for (; at < t0 + 312; at += 2)
        model.record({{"a", miss}}, 2, at);
    for (int i = 0; i < 3; ++i, at += 10)
        model.record({{"a", miss}}, 10, at);
    const PulseModel::Track track = model.track("a");
    ASSERT_TRUE(track.down);
    EXPECT_EQ(track.misses, 159);
    EXPECT_EQ(track.silentSince, t0);
    // 342.6 s have gone by, rounded to 343. Multiplying 159 misses by the present 10 s would claim
    // 1590 s.
    EXPECT_EQ(track.downSeconds(t0 + 342.6, 10), 343);
    EXPECT_EQ(track.downSeconds(t0 - 1, 10), 0) << "a clock read before the miss says nothing went by";

    // A reply ends the run; the next miss starts a new one.
    model.record({{"a", 3.0}}, 10, at);
    EXPECT_EQ(model.track("a").silentSince, std::nullopt);
    model.record({{"a", miss}}, 10, at + 10);
    EXPECT_EQ(model.track("a").silentSince, at + 10);
    EXPECT_EQ(model.track("a").downSeconds(at + 20, 10), 10);

    // Misses recorded without times: the interval's arithmetic.
    PulseModel untimed(QStringList{"b"});
    for (int i = 0; i < 3; ++i)
        untimed.record({{"b", miss}}, 2.5);
    // With no recorded start the clock argument has no say: 3 misses at 2.5 s are 7.5 s, rounded
    // to 8.
    EXPECT_EQ(untimed.track("b").downSeconds(t0, 2.5), 8);
}

TEST(PulseModel, SignalBars)
{
    struct Case {
        const char* name;
        QList<QList<std::optional<double>>> histories;
        std::optional<int> bars;
    };
    // While no host is down, the slowest one sets the bars: 4 under 20 ms, 3 from 20 ms, 1 from
    // 200 ms. Loss then costs a bar but never the last one, so 50 ms with one miss in two goes
    // from 3 to 2. Hosts that are down cap the result: 2 bars for one of two or one of three, 1
    // for two of three, 0 for all.
    const Case cases[] = {
        {"no samples", {{}, {}}, std::nullopt},
        {"3 known, 1 down", {{1.0}, {1.0}, {miss, miss}}, 2},
        {"3 known, 2 down", {{1.0}, {miss, miss}, {miss, miss}}, 1},
        {"2 known, 1 down", {{1.0}, {miss, miss}}, 2},
        {"all down", {{miss, miss}, {miss, miss}}, 0},
        {"15 and 70 ms", {{15.0}, {70.0}}, 3},
        {"exactly 20 ms", {{20.0}}, 3},
        {"199.9 ms", {{199.9}}, 2},
        {"200 ms", {{200.0}}, 1},
        {"under 20 ms", {{19.9}, {1.0}}, 4},
        {"a lone miss below the threshold", {{miss}}, 3},
        {"worst from the averages when no latest reply", {{50.0, miss}}, 2},
        {"10 ms with 10 % loss", {{10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, miss, 10.0}}, 3},
        {"penalty never below one bar", {{300.0, miss, 300.0}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelOf(c.histories).bars(), c.bars) << c.name;
}

TEST(PulseModel, ToastTexts)
{
    EXPECT_EQ(PulseModel::toastText(T::wentDown("10.0.0.1")), QStringLiteral("● PULSE: 10.0.0.1 went DOWN — no reply"));
    EXPECT_EQ(PulseModel::toastText(T::cameBack("gateway")), QStringLiteral("● PULSE: gateway is back UP"));
    EXPECT_EQ(PulseModel::toastSeconds(T::wentDown("a")), 5.0);
    EXPECT_EQ(PulseModel::toastSeconds(T::cameBack("a")), 4.0);
}
