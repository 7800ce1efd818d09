// The network section inside the real statistics widget: who holds the model and when, and its picture.
#include "ui/network/NetSection.h"

#include "../drawer/DrawerUiSupport.h"
#include "../theme/Screenshot.h"
#include "SystemUiSupport.h"
#include "core/network/NetModel.h"
#include "platform/WifiRadio.h"
#include "support/WindowManagerRun.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/network/NetSparkline.h"
#include "ui/system/SystemStatsWidget.h"

#include <QLocale>
#include <QPaintEvent>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

using Kind = NetIface::Kind;

struct Radio : WifiRadio {
    std::optional<WifiReading> read(const QString&, bool withName) override
    {
        WifiReading r{-70, -90, 36, 2, 433.3, std::nullopt};
        if (withName)
            r.ssid = QStringLiteral("NightCity");
        return r;
    }
};

// A machine with a wired default link and a Wi-Fi link on standby, on a clock the test moves.
struct Machine {
    QMap<QString, IfCounters> counters{{"eth0", {}}, {"wlan0", {}}};
    QDateTime clock = QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5));
    Radio radio;
    QList<NetConn> conns;
    QList<int> rows;  // of each poll
    bool seen = true; // someone looks: the model's own once-a-second timer samples too

    NetModel::Sources sources()
    {
        NetModel::Sources s;
        s.visible = [this] { return seen; };
        s.counters = [this] { return counters; };
        s.addresses = [] { return QMap<QString, QString>{{"eth0", "10.0.0.5"}, {"wlan0", "192.168.1.20"}}; };
        s.kinds = [] { return QMap<QString, Kind>{{"eth0", Kind::ethernet}, {"wlan0", Kind::wifi}}; };
        s.routes = [] { return RouteTable{"eth0", {{"eth0", "10.0.0.1"}}}; };
        s.radio = &radio;
        s.clock = [this] { return clock; };
        s.connections = [this](QObject*, int shown, std::function<void(QList<NetConn>)> done) {
            rows << shown;
            done(conns);
        };
        s.lookUp = [](const QString& address) {
            return address == u"127.0.0.1" ? QStringLiteral("localhost") : address;
        };
        return s;
    }

    // The sources of a machine that has only `kinds`' interfaces, no traffic on them yet.
    NetModel::Sources only(const QMap<QString, Kind>& kinds)
    {
        counters.clear();
        for (const QString& name : kinds.keys())
            counters.insert(name, {});
        NetModel::Sources s = sources();
        s.kinds = [kinds] { return kinds; };
        return s;
    }
};

// A slot's context in the program, whose shared objects carry the network model.
WidgetContext onModel(NetModel& model, bool active, const WidgetConfig& config = {})
{
    WidgetContext c = DrawerUi::context(active, config);
    c.services.network = &model;
    return c;
}

} // namespace

TEST(NetSection, HoldsTheModelOnlyWhileShownAndActive)
{
    Machine m;
    NetModel model(m.sources());
    auto* stats = new SystemStatsWidget(DrawerUi::theme(), &NetSection::forStats);
    stats->setContext(onModel(model, false));
    std::unique_ptr<QWidget> frame(SystemUi::framed(stats, {360, 700}));
    auto* section = qobject_cast<NetSection*>(stats->extra());
    ASSERT_NE(section, nullptr);

    frame->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.users(), 0); // paused: nothing samples
    EXPECT_FALSE(model.isSampling());

    stats->setContext(onModel(model, true));
    EXPECT_EQ(model.users(), 1);
    EXPECT_TRUE(model.isSampling());
    EXPECT_EQ(model.ifaces().size(), 2); // the first sample comes at once

    stats->setContext(onModel(model, false));
    EXPECT_EQ(model.users(), 0);
    stats->setContext(onModel(model, true));
    EXPECT_EQ(model.users(), 1);

    frame->hide();
    EXPECT_EQ(model.users(), 0);
    EXPECT_FALSE(model.isSampling());
    stats->setContext(onModel(model, false));
    frame->show();
    QCoreApplication::processEvents();
    frame->hide();
    EXPECT_EQ(model.users(), 0); // leaving while inactive calls nothing

    // "network" off takes the section away, and with it its hold.
    frame->show();
    stats->setContext(onModel(model, true));
    EXPECT_EQ(model.users(), 1);
    WidgetContext off = onModel(model, true);
    off.widgetConfig.insert("network", "off");
    stats->setContext(off);
    EXPECT_EQ(stats->extra(), nullptr);
    EXPECT_EQ(model.users(), 0);

    // A panel whose shared objects carry no model (outside the program) shows the figures alone.
    stats->setContext(DrawerUi::context(true));
    EXPECT_EQ(stats->extra(), nullptr);
}

// The connections are polled whatever shows; processes are looked up only for the rows on screen.
TEST(NetSection, LooksUpProcessesOnlyForTheConnectionRowsOnScreen)
{
    struct Case {
        const char* name;
        QSize frame;
        WidgetConfig config;
        int rows;
    };
    const Case cases[] = {
        {"tall slot", {360, 900}, {}, 3},
        {"tall slot, five rows", {360, 900}, {{"connections", "5"}}, 5},
        {"list clipped away", {360, 330}, {}, 0},
        {"list turned off", {360, 900}, {{"connections", "0"}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        NetModel model(m.sources());
        // Inside a fixed-size holder, as in a drawer slot: a short one clips the section's lower part.
        auto* stats = new SystemStatsWidget(DrawerUi::theme(), &NetSection::forStats);
        stats->setContext(onModel(model, true, c.config));
        QWidget holder;
        holder.resize(c.frame);
        stats->setParent(&holder);
        stats->setGeometry(0, 0, 360, 900);
        holder.show();
        auto* section = qobject_cast<NetSection*>(stats->extra());
        ASSERT_NE(section, nullptr);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return model.users() == 1; }));
        // A sample a second, with the layout following the section's new height in between.
        for (int i = 0; i < 7; ++i) {
            m.clock = m.clock.addSecs(1);
            model.tick();
            TestLoop::flush();
        }
        EXPECT_EQ(section->shownConnections(), c.rows);
        ASSERT_GE(m.rows.size(), 2) << "polled every 3 s whether the list shows or not";
        EXPECT_EQ(m.rows.back(), c.rows);
        if (c.rows > 0 || !c.config.isEmpty())
            continue;
        // The slot grows: the next sample sees the list and its processes are looked up at once.
        const qsizetype polls = m.rows.size();
        holder.resize(360, 900);
        TestLoop::flush();
        model.tick();
        EXPECT_EQ(section->shownConnections(), 3);
        EXPECT_EQ(m.rows.size(), polls + 1);
        EXPECT_EQ(m.rows.back(), 3);
    }
}

// The drawer a first start gives (stats, busy mode, matrix) beside a 1320×820 window: the stats slot keeps
// room for the whole section, so the drawer scrolls, and the mouse wheel over the section scrolls it down
// to the connection list. The wheel is the display's own, so the event travels as a user's does.
TEST(NetSection, TheDefaultDrawerScrollsToTheConnectionsUnderTheWheel)
{
    QUORTERM_UNDER_WINDOW_MANAGER(NetSection, TheDefaultDrawerScrollsToTheConnectionsUnderTheWheel)
    Machine m;
    m.conns = {{"firefox-esr", 4102, "eth0", "10.0.0.21", "443", "Established", 900000},
               {"ssh", 2210, "eth0", "10.0.0.9", "22", "Established", 52000},
               {"curl", 812, "eth0", "10.0.0.7", "80", "TimeWait", 0}};
    NetModel model(m.sources());
    DrawerUi::Model drawerModel({WidgetKind(u"stats"), WidgetKind(u"busy"), WidgetKind(u"matrix")});
    WidgetServices services;
    services.network = &model;
    WidgetDrawer drawer(drawerModel.window, drawerModel.keyboard, allWidgetViews(), DrawerUi::theme(), nullptr,
                        services);
    drawer.setWidgetsActive(true);
    drawer.resize(370, 732);
    drawer.move(100, 20);
    drawer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawer, TestLoop::windowWaitMs));
    auto* stats = qobject_cast<SystemStatsWidget*>(drawer.slotView(0)->widget());
    ASSERT_TRUE(stats);
    auto* section = qobject_cast<NetSection*>(stats->extra());
    ASSERT_TRUE(section);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.users() == 1; }));
    for (int i = 0; i < 4; ++i) {
        m.clock = m.clock.addSecs(1);
        model.tick();
        TestLoop::flush();
    }
    // The whole section lies in the stats panel: nothing of it hangs below the slot's edge.
    EXPECT_GE(stats->height(), section->geometry().bottom() + 1);
    EXPECT_LE(section->height(), section->sizeHint().height());

    QScrollBar* bar = drawer.slotScroll()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << "the slots need more height than the drawer has";
    ASSERT_EQ(bar->value(), 0);
    const QPoint over = section->mapToGlobal(QPoint(section->width() / 2, 20));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {"mousemove", "--sync", QString::number(over.x()), QString::number(over.y())}),
              0);
    // Button 5 is the wheel turned towards the user.
    for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i) {
        const int before = bar->value();
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"click", "5"}), 0);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return bar->value() > before; }, 5000)) << "the wheel did not scroll";
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    // The section's last row is on screen.
    EXPECT_EQ(section->visibleRegion().boundingRect().bottom(), section->height() - 1);
    m.clock = m.clock.addSecs(1);
    model.tick();
    EXPECT_EQ(section->shownConnections(), 3);
}

// A sample a second repaints the section; the drawer around it is laid out again only when the
// section's height changes.
TEST(NetSection, ASampleOfTheSameHeightLaysNothingOut)
{
    struct LayoutCount : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    };
    Machine m;
    NetModel model(m.sources());
    auto* stats = new SystemStatsWidget(DrawerUi::theme(), &NetSection::forStats);
    stats->setContext(onModel(model, true));
    std::unique_ptr<QWidget> frame(SystemUi::framed(stats, {360, 700}));
    frame->show();
    auto* section = qobject_cast<NetSection*>(stats->extra());
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.users() == 1; }));
    const auto sample = [&] {
        m.clock = m.clock.addSecs(1);
        model.tick();
        TestLoop::flush();
    };
    for (int i = 0; i < 4; ++i)
        sample();
    LayoutCount layouts;
    stats->installEventFilter(&layouts);
    const int height = section->height();
    for (int i = 0; i < 5; ++i)
        sample();
    EXPECT_EQ(section->height(), height);
    EXPECT_EQ(layouts.count, 0);

    m.counters.remove(QStringLiteral("wlan0")); // a card less
    sample();
    EXPECT_GT(layouts.count, 0);
    EXPECT_LT(section->height(), height);
}

// Each sample moves the update time in the heading; the cards and the list are painted again only when
// what they show changed.
TEST(NetSection, ASampleThatChangesNothingShownRepaintsTheHeadingAlone)
{
    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    };
    struct Case {
        const char* what;
        std::function<void(Machine&)> change;
        bool onlyHeading;
    };
    const Case cases[] = {
        {"nothing but the time", [](Machine&) {}, true},
        {"traffic", [](Machine& m) { m.counters["eth0"].ibytes += 4096; }, false},
        {"a connection",
         [](Machine& m) {
             m.conns = {{"ssh", 2210, "eth0", "10.0.0.9", "22", "Established", 5}};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        NetModel model(m.sources());
        auto* stats = new SystemStatsWidget(DrawerUi::theme(), &NetSection::forStats);
        stats->setContext(onModel(model, true));
        std::unique_ptr<QWidget> frame(SystemUi::framed(stats, {360, 900}));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get(), TestLoop::windowWaitMs));
        auto* section = qobject_cast<NetSection*>(stats->extra());
        ASSERT_NE(section, nullptr);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return model.users() == 1; }));
        // A minute of quiet fills the graphs with the same zeros, so they stop changing too; the
        // connection poll (every 3 s) finds the same list.
        for (int i = 0; i <= NetModel::historyLimit; ++i) {
            m.clock = m.clock.addSecs(1);
            model.tick();
        }
        TestLoop::flush();
        Painted painted;
        section->installEventFilter(&painted);
        c.change(m);
        m.clock = m.clock.addSecs(3);
        model.tick();
        TestLoop::flush();
        const QRect heading(0, 0, section->width(), 4 + QFontMetrics(ChromeStyle::mono(10)).height() + 1);
        ASSERT_FALSE(painted.region.isEmpty()) << "the update time changed";
        EXPECT_EQ(heading.contains(painted.region.boundingRect()), c.onlyHeading)
            << painted.region.boundingRect().height();
        section->removeEventFilter(&painted);
    }
}

TEST(NetSection, AsksForTheNetworkNameExactlyWhenTheSettingIsOn)
{
    Machine m;
    NetModel model(m.sources());
    WidgetContext c = DrawerUi::context(true);
    c.widgetConfig.insert("ssid", "on");
    auto* section = new NetSection(DrawerUi::theme(), c.widgetConfig, model);
    section->setContext(c);
    std::unique_ptr<QWidget> frame(SystemUi::framed(section, {360, 500}));
    frame->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.ssidState(), "on");
    model.tick(); // the name comes with the sample after the section asked for it
    ASSERT_EQ(model.ifaces().size(), 2);
    EXPECT_EQ(model.ifaces()[1].ssid, QStringLiteral("NightCity"));
    c.widgetConfig.insert("ssid", "On");
    section->setContext(c);
    EXPECT_EQ(model.ssidState(), "off");
    frame.reset();
    EXPECT_EQ(model.users(), 0);
}

TEST(NetSection, GraphPoints)
{
    const QRectF area(0, 0, 59, 22);
    EXPECT_TRUE(NetSparkline::points({5}, 1, area).isEmpty());
    QList<double> sixty(60, 0.0);
    const QList<QPointF> flat = NetSparkline::points(sixty, NetSparkline::scale(sixty, {}), area);
    ASSERT_EQ(flat.size(), 60);
    EXPECT_DOUBLE_EQ(flat.front().x(), 0);  // sixty samples start at the left edge
    EXPECT_DOUBLE_EQ(flat.front().y(), 21); // all zero: one point above the bottom
    EXPECT_DOUBLE_EQ(flat.back().x(), 59);
    const QList<QPointF> two = NetSparkline::points({0, 10}, NetSparkline::scale({0, 10}, {20}), area);
    EXPECT_DOUBLE_EQ(two[0].x(), 58);            // a short history starts further right
    EXPECT_DOUBLE_EQ(two[1].y(), 21 - 20 * 0.5); // the out series sets the shared scale
}

TEST(NetSection, PictureInTheStatisticsWidget)
{
    Machine m;
    NetModel model(m.sources());
    // A minute of traffic, then the sampling stops so the picture holds still.
    model.setSSID(true);
    model.attach();
    for (int i = 1; i <= 45; ++i) {
        m.clock = m.clock.addSecs(1);
        IfCounters& e = m.counters["eth0"];
        e.ibytes += std::uint64_t(180'000 + 120'000 * std::sin(i / 4.0));
        e.obytes += std::uint64_t(40'000 + 30'000 * std::cos(i / 6.0));
        e.ipk += 140;
        e.opk += 60;
        e.baud = 1'000'000'000;
        IfCounters& w = m.counters["wlan0"];
        w.ibytes += std::uint64_t(2'000 + 1'500 * ((i % 7) == 0));
        w.obytes += 800;
        w.ipk += 4;
        w.opk += 3;
        w.ierr = 3;
        if (i == 44)
            m.conns = {{"firefox-esr", 4102, "eth0", "127.0.0.1", "443", "Established", 900000},
                       {"ssh", 2210, "eth0", "10.0.0.9", "22", "Established", 52000},
                       {"quorterm-helper-daemon", 77, "eth0", "fd00:1234:5678:9abc:def0:1234:5678:9abc", "8443",
                        "CloseWait", 1200},
                       {"curl", 812, "eth0", "10.0.0.7", "80", "TimeWait", 0},
                       {"git", 811, "eth0", "10.0.0.8", "9418", "SynSent", 0}};
        model.tick();
    }
    // The model's own timer must not take a sample on the frozen clock while the names resolve.
    m.seen = false;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return model.resolvingCount() == 0; }));
    model.detach();
    model.setSSID(false); // the section asks for it again

    DrawerUi::Model drawerModel({WidgetKind(u"stats")});
    drawerModel.drawer.setSlotList({WidgetSlot(WidgetKind(u"stats"), false, {{"ssid", "on"}})});
    WidgetServices services;
    services.network = &model;
    WidgetDrawer drawer(drawerModel.window, drawerModel.keyboard, allWidgetViews(), DrawerUi::theme(), nullptr,
                        services);
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    drawer.setWidgetsActive(false);
    auto* stats = qobject_cast<SystemStatsWidget*>(drawer.slotView(0)->widget());
    ASSERT_TRUE(stats);
    stats->present({QDateTime(QDate(2026, 12, 9), QTime(21, 4, 50)), 0.23, 0.043, {9.4, 16}, QStringLiteral("forge")});
    drawer.resize(370, 1000);
    drawer.show();
    // As in a window, where the terminal holds the keyboard: no slot is handed it on showing.
    drawer.setFocus();
    QCoreApplication::processEvents();
    Screenshot::expectMatches(drawer.grab().toImage(), QStringLiteral("drawer-stats-network"),
                              QStringLiteral("ui-system"));
    QLocale::setDefault(locale);
}

// A machine with Ethernet only keeps no room for a Wi-Fi card: the section's least height is its own
// card's, and at that height the card shows.
TEST(NetSection, KeepsRoomOnlyForTheInterfacesThisMachineHas)
{
    struct Case {
        const char* name;
        QMap<QString, Kind> kinds;
        int least = 0;
    };
    Case cases[] = {
        {"ethernet only", {{"eth0", Kind::ethernet}}},
        {"ethernet and wi-fi", {{"eth0", Kind::ethernet}, {"wlan0", Kind::wifi}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        NetModel model(m.only(c.kinds));
        NetSection section(DrawerUi::theme(), {}, model);
        model.attach();
        model.tick();
        model.detach();
        ASSERT_EQ(model.ifaces().size(), c.kinds.size());
        c.least = section.minimumSizeHint().height();
        section.resize(360, c.least);
        EXPECT_EQ(section.hiddenCards(), int(c.kinds.size()) - 1);
    }
    EXPECT_LT(cases[0].least, cases[1].least);
}

// Before its first sample the section already keeps only the room of the interfaces this machine has, so
// the drawer, which shares heights before any sample arrives, gives an Ethernet-only machine no Wi-Fi room.
TEST(NetSection, KnowsTheInterfacesBeforeTheFirstSample)
{
    struct Case {
        const char* name;
        QMap<QString, Kind> kinds;
    };
    const Case cases[] = {
        {"ethernet only", {{"eth0", Kind::ethernet}}},
        {"ethernet and wi-fi", {{"eth0", Kind::ethernet}, {"wlan0", Kind::wifi}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        NetModel model(m.only(c.kinds));
        NetSection section(DrawerUi::theme(), {}, model);
        const int before = section.minimumSizeHint().height();
        model.attach();
        model.tick();
        model.detach();
        ASSERT_EQ(model.ifaces().size(), c.kinds.size());
        EXPECT_EQ(section.minimumSizeHint().height(), before);
    }
}
