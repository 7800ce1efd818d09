/*
 * Tests the path from traceroute output to arcs on a turning text globe. Output lines are parsed
 * into hops, addresses are hashed to made-up places, and the answering hops are joined into arcs,
 * with demo arcs when there are too few. A frame then turns time, speed and size into rows of
 * characters and arc glyphs. The last tests cover the run itself: begin() hands out a value that
 * finish() needs, and a change of target makes the earlier value useless. They pass output as text
 * and need no network.
 */
#include "core/ambient/GlobeTrace.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

QString fixture(const char* name)
{
    // The macro has to be a string literal, because the compiler joins it with the text after it.
    QFile file(QStringLiteral(QUORTERM_FIXTURES "/ambient/") + QString::fromUtf8(name));
    // ASSERT_TRUE can't be used in a function that returns a value. After a failed open the caller
    // gets an empty string and its own checks go on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

QList<TraceHop> hopsOf(const QStringList& addresses)
{
    QList<TraceHop> hops;
    // A star marks a hop that didn't answer, so it gets no time. The others share one time.
    for (const QString& ip : addresses)
        hops << TraceHop{ip, ip == u"*" ? QString() : QStringLiteral("1.0 ms")};
    return hops;
}

} // namespace

TEST(GlobeTrace, PseudoGeoIsAFixedHashWithinItsRange)
{
    struct Case {
        const char* address;
        GeoPoint point;
    };
    // Known results tie the hash down, so a place stays the same between runs and builds. The
    // empty address has a place as well.
    const Case cases[] = {{"", {-7, -87}}, {"abc", {-21, 144}}, {"10.0.0.1", {-19, -142}}};
    for (const Case& c : cases)
        EXPECT_EQ(GlobeTrace::pseudoGeo(QString::fromUtf8(c.address)), c.point) << c.address;
    for (int i = 0; i < 2000; ++i) {
        const QString address = QStringLiteral("10.%1.%2.%3").arg(i / 256).arg(i % 256).arg(i % 7);
        const GeoPoint p = GlobeTrace::pseudoGeo(address);
        EXPECT_EQ(p, GlobeTrace::pseudoGeo(address));
        // The bounds span 120 whole degrees of latitude, which leaves out the polar areas, and 360
        // of longitude.
        EXPECT_GE(p.lat, -50);
        EXPECT_LE(p.lat, 69);
        EXPECT_GE(p.lon, -180);
        EXPECT_LE(p.lon, 179);
        EXPECT_EQ(p.lat, std::floor(p.lat));
    }
}

TEST(GlobeTrace, HopLinesParse)
{
    struct Case {
        const char* line;
        std::optional<TraceHop> hop;
    };
    // A hop line needs a number first and an address second, and the time may be missing. The
    // heading and the error message fail at the number, and "7" fails for lack of an address. A
    // plus sign before the number is accepted.
    const Case cases[] = {
        {"traceroute to 127.0.0.1 (127.0.0.1), 18 hops max, 60 byte packets", std::nullopt},
        {" 1  127.0.0.1  0.307 ms", TraceHop{"127.0.0.1", "0.307 ms"}},
        {" 3  *", TraceHop{"*", ""}},
        {"12  fe80::1  3.5 ms", TraceHop{"fe80::1", "3.5 ms"}},
        {"+2 10.0.0.1", TraceHop{"10.0.0.1", ""}},
        {"7", std::nullopt},
        {"x1 10.0.0.1 1 ms", std::nullopt},
        {"- 10.0.0.1 1 ms", std::nullopt},
        {"connect: Network is unreachable", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobeTrace::parseHop(QString::fromUtf8(c.line)), c.hop) << c.line;
}

TEST(GlobeTrace, RecordedOutputGivesHopsAndArcs)
{
    const QList<TraceHop> hops = GlobeTrace::parseHops(fixture("traceroute-multihop.txt"));
    ASSERT_EQ(hops.size(), 5);
    EXPECT_EQ(hops[0], (TraceHop{"192.168.1.1", "0.512 ms"}));
    EXPECT_EQ(hops[2], (TraceHop{"*", ""}));
    const QList<GlobeArc> arcs = GlobeTrace::arcs(hops);
    ASSERT_EQ(arcs.size(), 3);
    // The first hop that answers is drawn as home itself, so the first arc leads to the second
    // one. The silent third hop is skipped: five hops, less one silent and one used as home, leave
    // three arcs.
    EXPECT_EQ(arcs[0].from, GlobeTrace::home);
    EXPECT_EQ(arcs[0].to, GlobeTrace::pseudoGeo("10.20.0.1"));
    EXPECT_EQ(arcs[1].to, GlobeTrace::pseudoGeo("203.0.113.9"));
    EXPECT_EQ(arcs[2].to, GlobeTrace::pseudoGeo("198.51.100.7"));
}

TEST(GlobeTrace, ArcsFollowTheAnsweringHops)
{
    const QList<GlobeArc> demo(GlobeTrace::demoArcs().begin(), GlobeTrace::demoArcs().end());
    EXPECT_EQ(GlobeTrace::arcs({}), demo);
    EXPECT_EQ(GlobeTrace::arcs(hopsOf({"10.0.0.1"})), demo);
    EXPECT_EQ(GlobeTrace::arcs(hopsOf({"*", "*", "*"})), demo);
    // A single answering hop takes the place of home and leaves nothing to connect, so the demo
    // arcs appear.
    EXPECT_EQ(GlobeTrace::arcs(hopsOf({"*", "10.0.0.1", "*"})), demo);

    const QList<GlobeArc> two = GlobeTrace::arcs(hopsOf({"192.168.1.1", "10.0.0.1", "10.0.0.2", "*"}));
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0], (GlobeArc{GlobeTrace::home, GlobeTrace::pseudoGeo("10.0.0.1")}));
    EXPECT_EQ(two[1], (GlobeArc{GlobeTrace::pseudoGeo("10.0.0.1"), GlobeTrace::pseudoGeo("10.0.0.2")}));

    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("10.0.0.%1").arg(i);
    const QList<GlobeArc> seven = GlobeTrace::arcs(hopsOf(twelve));
    // Seven arcs are the limit. With home in place of the first address, they end at the eighth.
    ASSERT_EQ(seven.size(), 7);
    EXPECT_EQ(seven.last().to, GlobeTrace::pseudoGeo("10.0.0.8"));
}

TEST(GlobeTrace, FrameGeometry)
{
    // The cell size is held between limits: it is 10 at a height of 160, but just 11 at 400.
    EXPECT_EQ(GlobeTrace::cellSize(100), 7);
    EXPECT_EQ(GlobeTrace::cellSize(160), 10);
    EXPECT_EQ(GlobeTrace::cellSize(400), 11);

    const GlobeTrace::Frame demo = GlobeTrace::frame(300, 160, 0, 1, false, {});
    EXPECT_EQ(demo.centre, QPointF(150, 80));
    EXPECT_DOUBLE_EQ(demo.radius, 160 * 0.5 * 0.96);
    // A row is 1.05 cells high and a column 0.6 cells wide. At cell size 10, 160 / 10.5 gives 15
    // rows and 300 / 6 gives 50 columns.
    EXPECT_EQ(demo.rows.size(), int(160 / (1.05 * 10)));
    for (const QString& row : demo.rows)
        EXPECT_EQ(row.size(), int(300 / 6.0));
    const GlobeTrace::Frame traced = GlobeTrace::frame(300, 160, 0, 1, true, {});
    // With a trace the globe moves from the middle to the right, leaving a margin of 4 beside its
    // rim.
    EXPECT_DOUBLE_EQ(traced.centre.x(), 300 - traced.radius - 4);
    // The corners lie outside the disc; the rim and the land show inside it.
    EXPECT_EQ(demo.rows.front().front(), u' ');
    const QString all = demo.rows.join(QString());
    EXPECT_TRUE(all.contains(u':'));
    EXPECT_TRUE(all.contains(u'#') || all.contains(u'%') || all.contains(u'+'));

    // The spin: 0.35 rad a second at speed 1, twice as fast at speed 2, wrapped to one turn.
    EXPECT_NEAR(GlobeTrace::frame(300, 160, 10, 1, false, {}).rotation, 3.5, 1e-12);
    EXPECT_NEAR(GlobeTrace::frame(300, 160, 10, 2, false, {}).rotation, 7.0 - 2 * std::numbers::pi, 1e-12);
}

TEST(GlobeTrace, ArcGlyphsEndInAHeadOnTheFrontHalf)
{
    // An arc on the front of the unturned globe, at a time where its head has moved 12 steps.
    const QList<GlobeArc> arcs{GlobeArc{{0, -20}, {0, 20}}};
    const GlobeTrace::Frame f = GlobeTrace::frame(300, 200, 2.0, 1, false, arcs);
    // Twelve steps mean 13 points, because the starting point is drawn too.
    ASSERT_EQ(f.glyphs.size(), 13);
    for (qsizetype i = 0; i < f.glyphs.size(); ++i)
        EXPECT_EQ(f.glyphs[i].head, i == f.glyphs.size() - 1);
    EXPECT_LT(f.glyphs.front().centre.x(), f.centre.x());
    // The same arc on the far side draws nothing.
    const QList<GlobeArc> behind{GlobeArc{{0, 160}, {0, 200}}};
    EXPECT_TRUE(GlobeTrace::frame(300, 200, 2.0, 1, false, behind).glyphs.isEmpty());
}

TEST(GlobeTrace, ABadTargetNeverStartsARun)
{
    // The target becomes a command argument, so a leading hyphen could be read as an option.
    // Blanks, a semicolon and an empty target are refused as well, and begin() reports this
    // through its status.
    for (const char* target : {"-oProxyCommand=x", "a b", "host;rm", ""}) {
        GlobeTrace trace;
        trace.setTarget(QString::fromUtf8(target));
        EXPECT_FALSE(trace.begin()) << target;
        EXPECT_EQ(trace.traceStatus(), GlobeTrace::badTargetStatus);
    }
    GlobeTrace trace;
    trace.setTarget(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(trace.begin());
    EXPECT_EQ(trace.traceStatus(), GlobeTrace::tracingStatus);
    // Numeric output without name lookups, one probe per hop, a wait of one second and at most 18
    // hops keep a run short. The target comes last.
    EXPECT_EQ(GlobeTrace::arguments(QStringLiteral("127.0.0.1")),
              (QStringList{"-n", "-q", "1", "-w", "1", "-m", "18", "127.0.0.1"}));
}

TEST(GlobeTrace, ARunThatOutlivesItsTargetStoresNothing)
{
    const QString output = fixture("traceroute-multihop.txt");
    GlobeTrace trace;
    trace.setTarget(QStringLiteral("198.51.100.7"));
    const auto first = trace.begin();
    ASSERT_TRUE(first);
    ASSERT_TRUE(trace.finish(*first, output));
    EXPECT_EQ(trace.hops().size(), 5);
    EXPECT_EQ(trace.traceStatus(), GlobeTrace::doneStatus);

    // This run is left unfinished while the target changes below.
    const auto stale = trace.begin();
    ASSERT_TRUE(stale);
    trace.setTarget(QStringLiteral("127.0.0.1"));
    // A new target clears the old route at once.
    EXPECT_TRUE(trace.hops().isEmpty());
    EXPECT_EQ(trace.traceStatus(), QString());
    const auto current = trace.begin();
    ASSERT_TRUE(current);
    // The late result is refused, and both the hops and the status stay those of the newer run.
    EXPECT_FALSE(trace.finish(*stale, output));
    EXPECT_TRUE(trace.hops().isEmpty());
    EXPECT_EQ(trace.traceStatus(), GlobeTrace::tracingStatus);
    // Refusing the old result must not use up the current run, which can still finish.
    EXPECT_TRUE(trace.finish(*current, QStringLiteral(" 1  127.0.0.1  0.05 ms\n")));
    EXPECT_EQ(trace.hops(), (QList<TraceHop>{{"127.0.0.1", "0.05 ms"}}));

    // Back to no target: the demo arcs again.
    trace.setTarget(QString());
    EXPECT_EQ(trace.arcs().size(), 5);
}
