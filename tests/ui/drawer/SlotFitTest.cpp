// Every kind of the application's table laid out with realistic content in the drawer beside a 1320×820
// terminal (five slots, three slots, widened by its divider) and in a tall one: no child widget or drawn
// row of text outside its panel, over another or over a button, or cut through; what matters most in a
// panel on show; a reviewed picture of each kind at five slots.
#include "../theme/Screenshot.h"
#include "DrawerUiSupport.h"
#include "SlotFitSupport.h"
#include "core/ambient/CipherDropConfig.h"
#include "core/base/Run.h"
#include "core/chat/WireConfig.h"
#include "core/media/NowPlaying.h"
#include "core/network/NetModel.h"
#include "core/shell/SessionContext.h"
#include "platform/PlayerBus.h"
#include "platform/WifiRadio.h"
#include "support/DrawnText.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/ambient/GlitchFaceWidget.h"
#include "ui/ambient/GlobeTraceWidget.h"
#include "ui/chat/ChoombasOnlineWidget.h"
#include "ui/chat/NightCityWireWidget.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/media/BeatGridWidget.h"
#include "ui/media/NowPlayingWidget.h"
#include "ui/network/CertExpiryWidget.h"
#include "ui/network/NetSection.h"
#include "ui/network/PingGridWidget.h"
#include "ui/network/PulseWidget.h"
#include "ui/system/DockerWidget.h"
#include "ui/system/NetworkMapWidget.h"
#include "ui/system/ProcessesWidget.h"
#include "ui/system/SystemStatsWidget.h"
#include "ui/system/ThermalPowerWidget.h"
#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/ElidedLine.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <atomic>
#include <functional>
#include <iostream>

namespace {

using SlotFitSupport::as;
using SlotFitSupport::fitViews;
using SlotFitSupport::showsText;

[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// The drawer beside the terminal in a 1320×820 window (title bar, tab strip, status bar and footer taken
// off the height) and in a 1600×1000 one.
constexpr QSize smallDrawer(370, 732);
constexpr QSize tallDrawer(370, 912);

struct Fill {
    WidgetConfig config;                    // the slot's settings
    std::function<void(CyberWidget&)> feed; // what the widget would have read by now
    // Whether the small picture is the same on every run (no clock, random source or live figures).
    bool stablePicture = false;
    // Text that must be on show whatever the slot's height: what matters most in the panel.
    QStringList mustShow = {};
};

const QString longName = QStringLiteral("a-very-long-name-that-will-not-fit-the-slot-at-all.example.net");

QString psOutput()
{
    QString out;
    for (int i = 0; i < 12; ++i)
        out += QStringLiteral("%1 %2 %3 %4\n")
                   .arg(100000 + i * 37)
                   .arg(99.5 - i * 7.25)
                   .arg(2048000 - i * 100000)
                   .arg(i % 3 ? QStringLiteral("kworker/u16:%1-events_unbound").arg(i)
                              : QStringLiteral("Web Content Isolated Process"));
    return out;
}

const QString downHost = QStringLiteral("10.9.9.9");
// A message with nowhere to break.
const QString spaceless = QStringLiteral("THEREWASNOSPACEINTHISMESSAGEANDITKEPTGOINGPASTTHEEDGEOFTHEBOX");

// A desktop with no player at all: every transport command ends in a notice saying so.
struct NoPlayers final : PlayerBus {
    QStringList running() override { return {}; }
    QStringList startable() override { return {}; }
    PlayerAnswer read(const QString&) override { return {}; }
    PlayerIdentity identify(const QString&) override { return {}; }
    PlayerBusError call(const QString&, const QString&) override { return {notRunning, {}}; }
    PlayerBusError playFirstPlaylist(const QString&) override { return {notRunning, {}}; }
    bool start(const QString&) override { return false; }
    void raise(const QString&) override {}
};

// A now-playing model of its own that goes with the panel.
struct OwnPlayer : QObject {
    using QObject::QObject;
    NoPlayers bus;
    NowPlaying model{bus, NowPlaying::Config{}};
};

const QString noSpotify = QStringLiteral("Spotify isn't installed");

using SlotFitSupport::Network;

// Realistic content for the kinds that show nothing telling without it, by kind id; every other kind is
// laid out as a new slot of it shows itself.
const QHash<QString, Fill>& fills()
{
    static const QHash<QString, Fill> all{
        {QStringLiteral("stats"),
         {{},
          as<SystemStatsWidget>([](SystemStatsWidget& w) {
              w.present({QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5)), 0.97, 0.043, {61.2, 64}, longName});
              // A few seconds of traffic and a connection poll, then the model holds still.
              NetModel* model = w.context().services.network;
              ASSERT_TRUE(model);
              model->attach();
              for (int i = 0; i < 8; ++i)
                  model->tick();
              ASSERT_TRUE(TestLoop::waitUntil([&] { return model->resolvingCount() == 0; }));
              model->detach();
          }),
          false,
          {QStringLiteral("CONNECTIONS"), QStringLiteral("quorterm-he")}}},
        {QStringLiteral("clocks"),
         {{{QStringLiteral("zones"), QStringLiteral("SAN FRANCISCO BAY AREA=America/Los_Angeles, "
                                                    "KATHMANDU VALLEY=Asia/Kathmandu, LONDON=Europe/London, "
                                                    "TOKYO=Asia/Tokyo, NIGHT CITY=America/Denver, "
                                                    "AUCKLAND=Pacific/Auckland")},
           {QStringLiteral("format"), QStringLiteral("24h")}},
          {}}},
        {QStringLiteral("ping"),
         {{{QStringLiteral("hosts"),
            QStringLiteral("gateway, 1.1.1.1, 8.8.8.8, nas.lan, %1, router.example.net").arg(downHost)}},
          as<PingGridWidget>([](PingGridWidget& w) {
              for (const QString& host : w.hosts())
                  w.store(host, host == downHost ? std::nullopt : std::optional<double>(12.5));
          }),
          false,
          {downHost}}},
        {QStringLiteral("pulse"),
         {{{QStringLiteral("hosts"), QStringLiteral("gateway, 1.1.1.1, %1, nas.lan").arg(downHost)},
           {QStringLiteral("interval"), QStringLiteral("10")}},
          as<PulseWidget>([](PulseWidget& w) {
              PulseModel model(w.hosts());
              for (int i = 0; i < 20; ++i)
                  model.record({{QStringLiteral("gateway"), 2.5},
                                {QStringLiteral("1.1.1.1"), 14.0 + i % 3},
                                {downHost, i < 7 ? std::optional<double>(41.0) : std::nullopt},
                                {QStringLiteral("nas.lan"), 9.0}},
                               10);
              w.present(model);
          }),
          false,
          {downHost}}},
        {QStringLiteral("procs"),
         {{},
          as<ProcessesWidget>([](ProcessesWidget& w) {
              w.present({psOutput(), true});
          }),
          true}},
        {QStringLiteral("docker"),
         {{},
          as<DockerWidget>([](DockerWidget& w) {
              QStringList rows;
              for (int i = 0; i < 9; ++i)
                  rows << QStringLiteral("%1-%2  Up 3 hours (healthy)").arg(longName).arg(i);
              w.present({std::nullopt, rows});
          }),
          true}},
        {QStringLiteral("cert"),
         {{{QStringLiteral("domains"), QStringLiteral("a.example.com b.example.com c.example.com "
                                                      "d.example.com e.example.com f.example.com ") +
                                           longName}},
          as<CertExpiryWidget>([](CertExpiryWidget& w) {
              for (const QString& domain : w.domains())
                  w.store(domain, 42);
          })}},
        {QStringLiteral("sshstats"), {{}, {}, true}},
        {QStringLiteral("thermal"),
         {{},
          as<ThermalPowerWidget>([](ThermalPowerWidget& w) {
              PowerReading reading;
              reading.thermal = PowerReading::Thermal::serious;
              reading.hasBattery = true;
              reading.percent = 57;
              reading.watts = -12.5;
              reading.minutesLeft = 143;
              w.present(reading);
          }),
          true}},
        {QStringLiteral("globe"), {{{QStringLiteral("traceroute"), longName}}, {}}},
        {QStringLiteral("beatgrid"), {{}, as<BeatGridWidget>([](BeatGridWidget& w) {
                                          // The playhead on the grid's last row.
                                          for (int i = 0; i < 100000 && w.playhead().step < 13; ++i)
                                              w.tick();
                                      })}},
        {QStringLiteral("nowplaying"),
         {{},
          as<NowPlayingWidget>([](NowPlayingWidget& w) {
              auto* own = new OwnPlayer(&w);
              WidgetContext context = w.context();
              context.services.nowPlaying = &own->model;
              w.setContext(context);
              own->model.command(QStringLiteral("play"), QStringLiteral("spotify"));
              ASSERT_TRUE(TestLoop::waitUntil([&] { return own->model.notice().has_value(); }));
          }),
          false,
          {noSpotify}}},
        {QStringLiteral("glitch"),
         {{{QStringLiteral("messages"), spaceless}}, as<GlitchFaceWidget>([](GlitchFaceWidget& w) {
              for (int i = 0; i < 5000 && !(w.face().visible && w.face().bubbleText.startsWith(u'T')); ++i)
                  w.tick();
          })}},
        {QStringLiteral("wire"),
         {{{QStringLiteral("mode"), QStringLiteral("feeds")},
           {QStringLiteral("feeds"), QStringLiteral("http://plain.example/rss, https://127.0.0.1:9/feed.xml")}},
          {},
          false,
          {QStringLiteral("skipped 1 feed(s)")}}},
        {QStringLiteral("choombas"),
         {{{QStringLiteral("names"), QStringLiteral("NEON_SAMURAI_2077|ghost-in-the-deck|VIPER_CHROME_XL|"
                                                    "netrunner.jackie|MAELSTROM_RIPPER|silverhand-remix|"
                                                    "KIROSHI_OPTICS_9|rogue.afterlife|PANAM_PALMER_77|"
                                                    "judy-braindance|T_BUG_OVERRIDE|claire-russell")},
           {QStringLiteral("seed"), QStringLiteral("7")}},
          {},
          true}},
    };
    return all;
}

Fill fillOf(const WidgetKind& kind)
{
    return fills().value(kind.rawValue());
}

// Where the drawer is: beside the terminal of a 1320×820 window (title bar, tab strip, status bar and
// footer taken off the height) with five or three slots, and widened by its divider.
struct Layout {
    const char* name;
    int count; // slots
    QSize size;
};

const Layout fiveSlots{"FiveSlots", 5, QSize(370, 732)};
const Layout threeSlots{"ThreeSlots", 3, QSize(370, 732)};
const Layout widened{"Widened", 3, QSize(555, 732)};
// A 1600×1000 window with one slot.
const Layout oneTallSlot{"OneTallSlot", 1, QSize(370, 912)};
// A drawer far too short for its slots: each slot at its least height, the list scrolled.
const Layout cramped{"Cramped", 5, QSize(370, 300)};

struct Case {
    WidgetKind kind;
    Layout layout;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.kind.rawValue().toStdString() << " in " << c.layout.name << " (" << c.layout.count << " slots, "
        << c.layout.size.width() << "×" << c.layout.size.height() << ")";
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const WidgetKind& kind : allWidgetKinds())
        for (const Layout& layout : {fiveSlots, threeSlots, widened, oneTallSlot})
            out.push_back({kind, layout});
    return out;
}

QRect within(const QWidget* child, const QWidget* panel)
{
    return QRect(child->mapTo(panel, QPoint(0, 0)), child->size());
}

bool isText(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const ElidedLine*>(w) || qobject_cast<const QLineEdit*>(w);
}

QString describe(const DrawnText& t)
{
    return QStringLiteral("\"%1\" (%2,%3 %4×%5 by %6)")
        .arg(t.text.left(40))
        .arg(t.box.x(), 0, 'f', 1)
        .arg(t.box.y(), 0, 'f', 1)
        .arg(t.box.width(), 0, 'f', 1)
        .arg(t.box.height(), 0, 'f', 1)
        .arg(t.by ? QString::fromLatin1(t.by->metaObject()->className()) : QStringLiteral("?"));
}

// The glyphs' own height: a font's ascent and descent leave room above and below its letters.
QRect core(const QRectF& box)
{
    return box.adjusted(0.5, 2, -0.5, -2).toAlignedRect();
}

// What is wrong with the text `panel` draws: a run cut through by the edge of its widget, its panel or
// a view it sits in, runs over each other, a run over a button it is no part of.
QStringList drawnFaults(CyberWidget& panel)
{
    QStringList out;
    const QList<DrawnText> drawn = TextRecorder::of(panel);
    QList<const DrawnText*> shown;
    // A lone mark (a globe's dot, a route's marker) is part of a drawing, not a row: it may sit at an
    // edge. A run with no letter or digit (a row of a face or a map) is a row that must be whole, but
    // a drawing may lay marks over it.
    const auto isWords = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    QList<const DrawnText*> rows;
    for (const DrawnText& t : drawn)
        if (!t.seen().isEmpty() && (isWords(t.text) || t.text.trimmed().size() > 1))
            rows << &t;
    for (const DrawnText* t : rows)
        if (isWords(t->text))
            shown << t;
    for (const DrawnText* t : rows) {
        const QRect seen = t->seen().boundingRect();
        // Only the run's top and bottom count here: a ticker's strip cuts its text at the sides on purpose.
        const QRect glyphs = core(t->box);
        const QRect band(seen.left(), glyphs.top(), seen.width(), glyphs.height());
        if (!(QRegion(band) - t->visible).isEmpty())
            out << QStringLiteral("text %1 is cut through: %2 of it shows")
                       .arg(describe(*t))
                       .arg(QStringLiteral("%1,%2 %3×%4")
                                .arg(seen.x())
                                .arg(seen.y())
                                .arg(seen.width())
                                .arg(seen.height()));
        // At the sides: the letters of a row run past the edge it is seen through (the blanks around
        // them may, and so may the last point of a letter's advance, which is bearing, not ink).
        const QRect ink = core(t->ink().adjusted(1, 0, -1, 0));
        const QRect across(ink.left(), seen.top(), ink.width(), seen.height());
        if (!ink.isEmpty() && !(QRegion(across) - t->visible).isEmpty())
            out << QStringLiteral("text %1 is cut at a side: %2 of it shows")
                       .arg(describe(*t))
                       .arg(QStringLiteral("%1,%2 %3×%4")
                                .arg(seen.x())
                                .arg(seen.y())
                                .arg(seen.width())
                                .arg(seen.height()));
    }
    for (qsizetype i = 0; i < shown.size(); ++i)
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            const DrawnText& a = *shown[i];
            const DrawnText& b = *shown[j];
            // A run drawn twice in one place is a glow or a shadow, not two texts.
            if (a.text == b.text)
                continue;
            const QRegion both = QRegion(core(a.box)) & QRegion(core(b.box)) & a.visible & b.visible;
            if (!both.isEmpty())
                out << QStringLiteral("text %1 is drawn over text %2").arg(describe(a), describe(b));
        }
    for (const QAbstractButton* button : panel.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&panel) || button->size().isEmpty())
            continue;
        const QRect place(button->mapTo(&panel, QPoint(0, 0)), button->size());
        for (const DrawnText* t : shown) {
            if (t->by == button || (t->by && button->isAncestorOf(t->by)))
                continue;
            if (!(QRegion(core(t->box)) & t->visible & QRegion(place)).isEmpty())
                out << QStringLiteral("text %1 runs into button \"%2\"").arg(describe(*t), button->text());
        }
    }
    return out;
}

// What is wrong with how `panel` is laid out, one line per fault; empty when it fits.
QStringList faults(CyberWidget& panel)
{
    QStringList out;
    const QRect whole = panel.rect();
    const auto name = [](const QWidget* w) {
        return QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(w->metaObject()->className()),
                 qobject_cast<const QLabel*>(w)            ? qobject_cast<const QLabel*>(w)->text().left(30)
                 : qobject_cast<const QAbstractButton*>(w) ? qobject_cast<const QAbstractButton*>(w)->text().left(30)
                                                           : w->objectName());
    };
    // Walks the visible widgets; `clip` is the area they can be seen in (the panel, or a scroll view's).
    std::function<void(const QWidget*, QRect)> walk = [&](const QWidget* parent, QRect clip) {
        QList<const QWidget*> shown;
        for (const QObject* object : parent->children()) {
            const auto* child = qobject_cast<const QWidget*>(object);
            if (!child || child->isWindow() || !child->isVisibleTo(&panel))
                continue;
            shown << child;
        }
        for (const QWidget* child : shown) {
            const QRect r = within(child, &panel);
            if (r.isEmpty())
                continue;
            const QRect seen = r & clip;
            if (!clip.contains(r) && !seen.isEmpty())
                out << QStringLiteral("%1 at %2 is cut by its panel or view %3")
                           .arg(name(child))
                           .arg(QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()),
                                QStringLiteral("%1,%2 %3×%4")
                                    .arg(clip.x())
                                    .arg(clip.y())
                                    .arg(clip.width())
                                    .arg(clip.height()));
            if (isText(child) && !seen.isEmpty()) {
                const auto* label = qobject_cast<const QLabel*>(child);
                const int need = label && label->wordWrap() ? label->heightForWidth(child->width())
                                                            : child->minimumSizeHint().height();
                if (child->height() < need)
                    out << QStringLiteral("%1 is %2 high, its text needs %3")
                               .arg(name(child))
                               .arg(child->height())
                               .arg(need);
            }
            QRect inner = clip;
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(child)) {
                // A scroll view's content may be taller than the view; its rows may not be cut by it.
                inner = within(area->viewport(), &panel) & clip;
                if (const auto* scroll = qobject_cast<const QScrollArea*>(area); scroll && scroll->widget()) {
                    walk(scroll->widget(), inner);
                    continue;
                }
            }
            walk(child, inner);
        }
        for (qsizetype i = 0; i < shown.size(); ++i)
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                const QRect overlap = within(shown[i], &panel) & within(shown[j], &panel) & clip;
                if (!overlap.isEmpty())
                    out << QStringLiteral("%1 and %2 overlap").arg(name(shown[i]), name(shown[j]));
            }
    };
    walk(&panel, whole);

    const QList<QRectF> rows = panel.paintedRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!QRectF(whole).contains(rows[i]))
            out << QStringLiteral("painted row %1 (%2,%3 %4×%5) is cut by the panel")
                       .arg(i)
                       .arg(rows[i].x())
                       .arg(rows[i].y())
                       .arg(rows[i].width())
                       .arg(rows[i].height());
        for (qsizetype j = i + 1; j < rows.size(); ++j)
            if (rows[i].intersects(rows[j]))
                out << QStringLiteral("painted rows %1 and %2 overlap").arg(i).arg(j);
        // A row under a label or a button is hidden by it.
        for (const QWidget* child : panel.findChildren<QWidget*>()) {
            if (!isText(child) || !child->isVisibleTo(&panel))
                continue;
            if (rows[i].intersects(QRectF(within(child, &panel))))
                out << QStringLiteral("painted row %1 (%2,%3 %4×%5) runs under %6")
                           .arg(i)
                           .arg(rows[i].x())
                           .arg(rows[i].y())
                           .arg(rows[i].width())
                           .arg(rows[i].height())
                           .arg(QString::fromLatin1(child->metaObject()->className()));
        }
    }
    out << drawnFaults(panel);
    return out;
}

struct Laid {
    DrawerUi::Model model;
    SessionContext session;
    Network network;
    std::unique_ptr<WidgetDrawer> drawer;

    Laid(const WidgetKind& kind, const Fill& fill, int count, QSize size) : model(QList<WidgetKind>(count, kind))
    {
        model.drawer.setConfig(0, fill.config);
        for (int i = 0; i < 40; ++i)
            DrawerUi::runCommand(
                session.tracker(),
                QStringLiteral("rsync -avz --progress ./build/ %1:/srv/releases/%2").arg(longName).arg(i),
                i % 5 ? 0 : 23, 12.5 * i, 10 * i);
        WidgetServices services;
        services.network = &network.model;
        drawer = std::make_unique<WidgetDrawer>(model.window, model.keyboard, fitViews(), DrawerUi::theme(), nullptr,
                                                services);
        drawer->setSession(&session);
        drawer->setWidgetsActive(false);
        drawer->resize(size);
        drawer->show();
        // As in a window, where the terminal holds the keyboard: the window's first slot that can take
        // it is not given it on showing, and shows no keyboard mark.
        drawer->setFocus();
        TestLoop::flush();
        if (fill.feed)
            fill.feed(*widget());
        // A panel whose least height grew is measured again by its slot, and the drawer laid out anew:
        // one pass of the loop for each.
        for (int i = 0; i < 4; ++i)
            TestLoop::flush();
    }
    SlotView* slot() const { return drawer->slotView(0); }
    CyberWidget* widget() const { return slot()->widget(); }
};

class SlotFit : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// With realistic content, every row the panel shows is whole and nothing is drawn over anything else;
// what matters most is on show. Slots that need more height than the drawer has make it scroll, and
// each then gets its own minimum.
TEST_P(SlotFit, RowsAreWholeWithRealContent)
{
    const Case& c = GetParam();
    const Fill fill = fillOf(c.kind);
    Laid laid(c.kind, fill, c.layout.count, c.layout.size);
    ASSERT_TRUE(laid.widget());
    // The slot's least height, or all the widget has to show where that is less and it has no rows.
    EXPECT_GE(laid.widget()->height(), std::min(SlotView::widgetMinimumHeight, laid.widget()->sizeHint().height()));
    if (laid.drawer->slotScroll()->verticalScrollBar()->isVisible()) {
        EXPECT_EQ(laid.slot()->height(), laid.slot()->minimumSizeHint().height());
    }
    const QStringList found = faults(*laid.widget());
    EXPECT_TRUE(found.isEmpty()) << "widget " << laid.widget()->height() << " high:\n"
                                 << found.join(u'\n').toStdString();
    for (const QString& text : fill.mustShow)
        EXPECT_TRUE(showsText(*laid.widget(), text)) << text.toStdString() << " is not on show";
    if (c.layout.count != fiveSlots.count || c.layout.size != fiveSlots.size)
        return;
    const QImage picture = laid.slot()->grab().toImage();
    const QString name = QStringLiteral("slot-small-") + c.kind.rawValue();
    if (fill.stablePicture || qEnvironmentVariableIntValue("QUORTERM_BLESS") == 1)
        Screenshot::expectMatches(picture, name, QStringLiteral("ui-drawer-fit"));
    else
        picture.save(QStringLiteral(QUORTERM_BINARY_DIR "/ui-drawer-fit-") + name + QStringLiteral(".png"));
}

QList<int> slotHeights(const WidgetDrawer& drawer)
{
    QList<int> out;
    for (const SlotView* view : drawer.slotViews())
        out << view->height();
    return out;
}

// A slot keeps its height when what its widget shows changes; only the drawer's height, the number of
// slots and their settings move it. A panel whose least height grows with what it shows (certificates
// turning urgent, which never hide) takes no height from the others while the rows its slot was given
// already hold what must show.
TEST(SlotFitHeights, ContentDoesNotMoveSlots)
{
    struct Layout {
        int count;
        QSize size;
    };
    const QStringList domains{QStringLiteral("a.example"), QStringLiteral("b.example"), QStringLiteral("c.example"),
                              QStringLiteral("d.example"), QStringLiteral("e.example"), QStringLiteral("f.example")};
    for (const Layout& layout : {Layout{5, smallDrawer}, Layout{2, tallDrawer}}) {
        SCOPED_TRACE(testing::Message() << layout.count << " slots");
        DrawerUi::Model model(QList<WidgetKind>(layout.count, WidgetKind(u"cert")));
        for (int i = 0; i < layout.count; ++i)
            model.drawer.setConfig(i, {{QStringLiteral("domains"), domains.join(u' ')}});
        WidgetDrawer drawer(model.window, model.keyboard, allWidgetViews(), DrawerUi::theme());
        drawer.setWidgetsActive(false);
        drawer.resize(layout.size);
        drawer.show();
        TestLoop::flush();
        const QList<int> before = slotHeights(drawer);
        // In the first slot, one certificate expired and one about to.
        auto* cert = qobject_cast<CertExpiryWidget*>(drawer.slotView(0)->widget());
        ASSERT_TRUE(cert);
        for (const QString& domain : domains)
            cert->store(domain, domain.startsWith(u'a') ? -2 : domain.startsWith(u'b') ? 3 : 300);
        TestLoop::flush();
        TestLoop::flush();
        EXPECT_EQ(slotHeights(drawer), before);
    }
}

// What a widget reads once it runs (a long process list, every host answering) moves no slot, even in a
// drawer with height to spare.
class SlotFitContent : public ::testing::TestWithParam<WidgetKind> {};

TEST_P(SlotFitContent, WhatTheWidgetShowsMovesNoSlot)
{
    const Fill fill = fillOf(GetParam());
    if (!fill.feed)
        GTEST_SKIP() << "nothing to feed";
    DrawerUi::Model model(QList<WidgetKind>(3, GetParam()));
    model.drawer.setConfig(0, fill.config);
    Network network;
    WidgetServices services;
    services.network = &network.model;
    WidgetDrawer drawer(model.window, model.keyboard, fitViews(), DrawerUi::theme(), nullptr, services);
    drawer.setWidgetsActive(false);
    drawer.resize(oneTallSlot.size);
    drawer.show();
    TestLoop::flush();
    const QList<int> before = slotHeights(drawer);
    ASSERT_TRUE(drawer.slotView(0)->widget());
    fill.feed(*drawer.slotView(0)->widget());
    TestLoop::flush();
    EXPECT_EQ(slotHeights(drawer), before);
}

// In a drawer far too short for its slots each slot has its least height, and still holds the whole of
// its widget: nothing of it hangs past the slot's edge.
TEST_P(SlotFitContent, ASlotAtItsLeastHeightHoldsItsWholeWidget)
{
    const Fill fill = fillOf(GetParam());
    Laid laid(GetParam(), fill, cramped.count, cramped.size);
    ASSERT_TRUE(laid.widget());
    ASSERT_TRUE(laid.drawer->slotScroll()->verticalScrollBar()->isVisible());
    const QRect inSlot(laid.widget()->mapTo(laid.slot(), QPoint(0, 0)), laid.widget()->size());
    EXPECT_TRUE(laid.slot()->rect().contains(inSlot)) << "widget at " << inSlot.y() << ", " << inSlot.height()
                                                      << " high, in a slot " << laid.slot()->height() << " high";
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.kind.rawValue().toStdString() + "_" + info.param.layout.name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SlotFit, ::testing::ValuesIn(cases()), caseName);
INSTANTIATE_TEST_SUITE_P(EveryKind, SlotFitContent,
                         ::testing::ValuesIn(allWidgetKinds().begin(), allWidgetKinds().end()),
                         [](const ::testing::TestParamInfo<WidgetKind>& info) {
                             return info.param.rawValue().toStdString();
                         });

// A host name as long as one may be (four labels of 62 letters and the dots between).
const QString longestHost = QStringList(4, QString(62, u'h')).join(u'.');
// A drop with nowhere to break, as long as a custom line may be.
const QString spacelessDrop = QString(CipherDropConfig::maxLineLength, u'X');

// A panel with a text too long for its width, and a piece of that text that each run drawn of it holds.
struct LongText {
    const char* name;
    QString kind;
    Fill fill;
    QString piece;
    // Whether what does not fit ends in "…"; otherwise it wraps and nothing of it is lost.
    bool elided = true;
    QString whole = {};
    // The runs the panel shows, when its text reaches the screen through a glow's picture that the
    // recorder cannot read.
    std::function<QList<DrawnText>(CyberWidget&)> runs = {};
};

void PrintTo(const LongText& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<LongText> longTexts()
{
    return {
        {"StatsHost",
         QStringLiteral("stats"),
         {{}, as<SystemStatsWidget>([](SystemStatsWidget& w) {
              w.present({QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5)), 0.97, 0.043, {61.2, 64}, longestHost});
          })},
         QStringLiteral("hhhh")},
        {"SshStatsHost",
         QStringLiteral("sshstats"),
         {{{QStringLiteral("host"), longestHost}}, {}},
         QStringLiteral("hhhh")},
        {"NetworkMapArpHeader",
         QStringLiteral("netmap"),
         {{{NetworkMap::settingKey, QStringLiteral("ARP")}}, as<NetworkMapWidget>([](NetworkMapWidget& w) {
              WidgetContext running = w.context();
              running.widgetsActive = true;
              const int before = w.refreshes();
              w.setContext(running);
              ASSERT_TRUE(TestLoop::waitUntil([&] { return w.refreshes() > before; }, 60000));
          })},
         QStringLiteral("LOCAL ARP")},
        {"CipherDropSpaceless",
         QStringLiteral("cipherdrop"),
         {{{CipherDropConfig::linesKey, spacelessDrop}}, {}},
         QStringLiteral("XXXX"),
         false,
         spacelessDrop,
         [](CyberWidget& panel) {
             // The label's lines as it lays them out: one run each, from its left edge.
             QList<DrawnText> out;
             const auto* drop = qobject_cast<CipherDropWidget*>(&panel);
             if (!drop)
                 return out;
             const QLabel* label = drop->lineLabel();
             const QFontMetricsF metrics(label->font());
             const QPointF at = label->mapTo(&panel, QPoint(0, 0));
             qreal y = at.y();
             for (const QString& line : label->text().split(u'\n')) {
                 out << DrawnText{line, QRectF(at.x(), y, metrics.horizontalAdvance(line), metrics.height()),
                                  QRegion(panel.rect())};
                 y += metrics.lineSpacing();
             }
             return out;
         }},
    };
}

class SlotFitElides : public ::testing::TestWithParam<LongText> {};

// Text wider than its panel stays inside it: a line ends in "…", a message wraps where it has no spaces.
TEST_P(SlotFitElides, LongTextStaysInItsPanel)
{
    const LongText& c = GetParam();
    Laid laid{WidgetKind(c.kind), c.fill, fiveSlots.count, fiveSlots.size};
    ASSERT_TRUE(laid.widget());
    CyberWidget& panel = *laid.widget();
    QString drawn;
    bool ended = false;
    for (const DrawnText& t : c.runs ? c.runs(panel) : TextRecorder::of(panel)) {
        if (!t.text.contains(c.piece) || t.seen().isEmpty())
            continue;
        EXPECT_LE(t.box.right(), panel.width() + 0.5) << describe(t).toStdString() << " runs past the panel";
        ended = ended || t.text.endsWith(u'…');
        drawn += t.text;
    }
    ASSERT_FALSE(drawn.isEmpty()) << "no text with " << c.piece.toStdString() << " on show";
    if (c.elided)
        EXPECT_TRUE(ended) << drawn.toStdString();
    else
        EXPECT_EQ(drawn, c.whole);
}

INSTANTIATE_TEST_SUITE_P(LongTexts, SlotFitElides, ::testing::ValuesIn(longTexts()),
                         [](const ::testing::TestParamInfo<LongText>& info) { return std::string(info.param.name); });

// Where the drawer is in the two windows a user is most likely to have: the default 1320×820 one and an
// 885×600 one (the drawer keeps its 370 points; title bar, tab strip, status bar and footer taken off).
struct Window {
    const char* name;
    QSize drawer;
};
const Window defaultWindow{"1320x820", QSize(370, 732)};
const Window smallWindow{"885x600", QSize(370, 512)};

// The rows of a panel's content: those that must be on show whole at any height (an outage, an urgent
// certificate, a failing feed, a notice) and all the rows there are, of which those not on show must be
// counted by "+N more".
struct Rows {
    QStringList mustShow;
    QStringList all;
    // How many rows are left out, for a panel that says so itself by the rows it paints.
    std::optional<qsizetype> leftOut = std::nullopt;
};

// Content whose rows do not matter alike, for the kinds that have such rows.
struct Telling {
    const char* name;
    QString kind;
    Fill fill;
    std::function<Rows(CyberWidget&)> rows;
};

const QStringList certDomains{QStringLiteral("127.0.0.1:8441"), QStringLiteral("127.0.0.1:8442"),
                              QStringLiteral("127.0.0.1:8443"), QStringLiteral("127.0.0.1:8444"),
                              QStringLiteral("127.0.0.1:8445"), QStringLiteral("localhost")};
const QStringList pulseHosts{QStringLiteral("gateway"),  QStringLiteral("1.1.1.1"),  QStringLiteral("8.8.8.8"),
                             QStringLiteral("nas.lan"),  QStringLiteral("10.9.9.7"), QStringLiteral("printer.lan"),
                             QStringLiteral("10.9.9.8"), QStringLiteral("10.9.9.9")};
const QStringList buddies{QStringLiteral("NEON_SAMURAI"), QStringLiteral("ghost-deck"), QStringLiteral("VIPER_XL"),
                          QStringLiteral("jackie"),       QStringLiteral("MAELSTROM"),  QStringLiteral("silverhand"),
                          QStringLiteral("KIROSHI_9"),    QStringLiteral("afterlife"),  QStringLiteral("PANAM_77"),
                          QStringLiteral("judy-bd"),      QStringLiteral("T_BUG")};

// As many feeds as the wire takes, on loopback addresses where nothing listens, and one that is not https.
QString failingFeeds()
{
    QStringList feeds{QStringLiteral("http://plain.example/rss")};
    for (int i = 1; i <= WireConfig::maxFeeds; ++i)
        feeds << QStringLiteral("https://127.0.0.%1:9/feed.xml").arg(i);
    return feeds.join(QStringLiteral(", "));
}

// The wire running until every feed has failed.
void fetchFeeds(CyberWidget& panel)
{
    WidgetContext running = panel.context();
    running.widgetsActive = true;
    panel.setContext(running);
    auto* wire = qobject_cast<NightCityWireWidget*>(&panel);
    ASSERT_TRUE(wire);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return wire->errors().size() == WireConfig::maxFeeds; }, 60000));
    running.widgetsActive = false;
    panel.setContext(running);
}

std::vector<Telling> tellings()
{
    return {
        {"CertUrgentLast",
         QStringLiteral("cert"),
         {{{QStringLiteral("domains"), certDomains.join(u' ')}}, as<CertExpiryWidget>([](CertExpiryWidget& w) {
              const std::optional<qint64> days[]{400, 20, 14, 5, -3, std::nullopt};
              for (int i = 0; i < 6; ++i)
                  w.store(certDomains[i], days[i]);
          })},
         [](CyberWidget&) {
             return Rows{{QStringLiteral("127.0.0.1:8444"), QStringLiteral("5 DAYS"), QStringLiteral("127.0.0.1:8445"),
                          QStringLiteral("-3 DAYS"), QStringLiteral("localhost"), QStringLiteral("ERROR")},
                         certDomains};
         }},
        {"PulseThreeDown",
         QStringLiteral("pulse"),
         {{{QStringLiteral("hosts"), pulseHosts.join(QStringLiteral(", "))}}, as<PulseWidget>([](PulseWidget& w) {
              PulseModel model(w.hosts());
              for (int i = 0; i < 20; ++i) {
                  PulseModel::Results round;
                  for (const QString& host : pulseHosts)
                      round.insert(host, host.startsWith(QStringLiteral("10.9")) && i > 5
                                             ? std::nullopt
                                             : std::optional<double>(12.0));
                  model.record(round, 10);
              }
              w.present(model);
          })},
         [](CyberWidget&) {
             return Rows{{QStringLiteral("10.9.9.7"), QStringLiteral("10.9.9.8"), QStringLiteral("10.9.9.9")},
                         pulseHosts};
         }},
        {"WireFailingFeeds",
         QStringLiteral("wire"),
         {{{QStringLiteral("mode"), QStringLiteral("feeds")}, {QStringLiteral("feeds"), failingFeeds()}}, fetchFeeds},
         [](CyberWidget& panel) {
             Rows rows{{QStringLiteral("skipped 1 feed(s)")}, {}};
             // The first three errors, each by its host.
             for (const QString& error : qobject_cast<NightCityWireWidget*>(&panel)->errors().mid(0, 3))
                 rows.mustShow << QStringLiteral("⚠ ") + error.section(u':', 0, 0);
             return rows;
         }},
        {"WireLoreHeadlines",
         QStringLiteral("wire"),
         {{{QStringLiteral("mode"), QStringLiteral("lore")}}, {}},
         [](CyberWidget& panel) {
             Rows rows;
             for (const QString& headline : qobject_cast<NightCityWireWidget*>(&panel)->headlines().mid(0, 4))
                 rows.all << QStringLiteral("▸ ") + headline.left(12);
             return rows;
         }},
        {"BuddiesEleven",
         QStringLiteral("choombas"),
         {{{QStringLiteral("names"), buddies.join(u'|')}, {QStringLiteral("seed"), QStringLiteral("7")}}, {}},
         [](CyberWidget& panel) {
             // Header, notice and footer, then one row per buddy on show and the line counting the rest.
             const qsizetype painted = panel.paintedRows().size() - 3;
             const qsizetype shown = painted >= buddies.size() ? painted : painted - 1;
             // The notice's last words, whichever line they fall on.
             return Rows{{QStringLiteral("CONTACTS"), QStringLiteral("NETWORK")}, {}, buddies.size() - shown};
         }},
        {"ProcessesTwelve",
         QStringLiteral("procs"),
         {{}, as<ProcessesWidget>([](ProcessesWidget& w) {
              w.present({psOutput(), true});
          })},
         [](CyberWidget&) {
             Rows rows;
             for (int i = 0; i < 12; ++i)
                 rows.all << QString::number(100000 + i * 37);
             rows.mustShow << rows.all.first();
             return rows;
         }},
        {"NowPlayingNotice", QStringLiteral("nowplaying"), fills().value(QStringLiteral("nowplaying")),
         [](CyberWidget&) {
             return Rows{{noSpotify}, {}};
         }},
    };
}

struct TellingCase {
    Telling telling;
    Window window;
    int count;
};

void PrintTo(const TellingCase& c, std::ostream* os)
{
    *os << c.telling.name << " in " << c.window.name << " with " << c.count << " slots";
}

std::vector<TellingCase> tellingCases()
{
    std::vector<TellingCase> out;
    for (const Telling& telling : tellings())
        for (const Window& window : {defaultWindow, smallWindow})
            for (int count : {3, 4, 5})
                out.push_back({telling, window, count});
    return out;
}

class SlotFitTruth : public ::testing::TestWithParam<TellingCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// What matters in a panel is on show whole at every slot count and window: the hosts that are down, the
// expired and failing certificates, the failing feeds, the notices; and wherever rows are left out,
// "+N more" counts exactly those.
TEST_P(SlotFitTruth, WhatMattersIsOnShowAndTheRestCounted)
{
    const TellingCase& c = GetParam();
    const WidgetKind kind(c.telling.kind);
    Laid laid(kind, c.telling.fill, c.count, c.window.drawer);
    ASSERT_TRUE(laid.widget());
    CyberWidget& panel = *laid.widget();
    EXPECT_GE(panel.height(), panel.minimumSizeHint().height()) << "the slot gives less than the panel's least";
    QStringList found = faults(panel);
    // The wire's ticker runs through its strip, cut at both sides on purpose. A font fallback for its
    // separator splits it into runs, and which piece comes first depends on the half hour's headlines.
    const auto* wire = qobject_cast<const NightCityWireWidget*>(&panel);
    const QString ticker = wire ? NightCityWireWidget::tickerText(wire->headlines()) : QString();
    found.removeIf([&](const QString& fault) {
        if (!fault.contains(QStringLiteral("at a side")))
            return false;
        if (fault.contains(u'◆'))
            return true;
        const qsizetype open = fault.indexOf(u'"');
        const qsizetype close = fault.indexOf(u'"', open + 1);
        const QString piece = open < 0 || close < 0 ? QString() : fault.mid(open + 1, close - open - 1);
        return !ticker.isEmpty() && !piece.trimmed().isEmpty() && ticker.contains(piece);
    });
    EXPECT_TRUE(found.isEmpty()) << "widget " << panel.height() << " high:\n" << found.join(u'\n').toStdString();
    const Rows rows = c.telling.rows(panel);
    for (const QString& text : rows.mustShow)
        EXPECT_TRUE(showsText(panel, text)) << text.toStdString() << " is not on show";
    qsizetype missing = rows.leftOut.value_or(0);
    for (const QString& row : rows.all)
        missing += showsText(panel, row) ? 0 : 1;
    if (missing > 0) {
        EXPECT_TRUE(showsText(panel, QStringLiteral("+%1 more").arg(missing)))
            << missing << " rows left out with no \"+" << missing << " more\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Content, SlotFitTruth, ::testing::ValuesIn(tellingCases()),
                         [](const ::testing::TestParamInfo<TellingCase>& info) {
                             return std::string(info.param.telling.name) + "_" +
                                    (info.param.window.drawer == defaultWindow.drawer ? "Default" : "Small") +
                                    std::to_string(info.param.count);
                         });

// A music player on the bus that has nothing loaded until it is told to play, then plays a track.
struct QuietPlayer final : PlayerBus {
    std::atomic_bool playing = false;
    QString title = QStringLiteral("Midnight Drive");
    QStringList running() override { return {QStringLiteral("org.mpris.MediaPlayer2.mpv")}; }
    QStringList startable() override { return {}; }
    PlayerAnswer read(const QString&) override
    {
        if (!playing)
            return {QStringLiteral("Stopped"), {}, 0, {}};
        return {QStringLiteral("Playing"),
                {{QStringLiteral("xesam:title"), title},
                 {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Synth Rider")}},
                 {QStringLiteral("xesam:album"), QStringLiteral("Neon Nights")},
                 {QStringLiteral("mpris:length"), qlonglong(240'000'000)},
                 {QStringLiteral("mpris:trackid"), QStringLiteral("/track/1")}},
                30'000'000,
                {}};
    }
    PlayerIdentity identify(const QString&) override { return {QStringLiteral("mpv"), true, {}}; }
    PlayerBusError call(const QString&, const QString& method) override
    {
        if (method == u"Play" || method == u"PlayPause")
            playing = true;
        return {};
    }
    PlayerBusError playFirstPlaylist(const QString&) override
    {
        playing = true;
        return {};
    }
    bool start(const QString&) override { return false; }
    void raise(const QString&) override {}
};

struct QuietModel : QObject {
    using QObject::QObject;
    QuietPlayer bus;
    NowPlaying model{bus, NowPlaying::Config{}};
};

// A panel whose content grows (no track, then a track with a notice under it) is measured again: its
// slot grows to hold it, and nothing of it is drawn over anything else.
TEST(SlotFitCases, APanelGrowsWithItsContent)
{
    for (const Window& window : {defaultWindow, smallWindow}) {
        SCOPED_TRACE(window.name);
        const WidgetKind kind(u"nowplaying");
        Laid laid(kind, {}, 5, window.drawer);
        auto* panel = qobject_cast<NowPlayingWidget*>(laid.widget());
        ASSERT_TRUE(panel);
        auto* own = new QuietModel(panel);
        WidgetContext context = panel->context();
        context.services.nowPlaying = &own->model;
        panel->setContext(context);
        bool read = false;
        QObject::connect(&own->model, &NowPlaying::refreshed, panel, [&read] { read = true; });
        own->model.refresh(QStringLiteral("auto"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return read; }));
        TestLoop::flush();
        ASSERT_FALSE(own->model.track().has_value() && !own->model.track()->title.isEmpty());
        own->model.command(QStringLiteral("play"), QStringLiteral("auto"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return own->model.notice().has_value(); }, 20000));
        if (!own->model.track()) {
            own->model.refresh(QStringLiteral("auto"));
            ASSERT_TRUE(TestLoop::waitUntil([&] { return own->model.track().has_value(); }));
        }
        TestLoop::flush();
        const QString notice = *own->model.notice();
        EXPECT_EQ(notice, QStringLiteral("▶ Playing in mpv (in the background)."));
        EXPECT_GE(panel->height(), panel->minimumSizeHint().height()) << "the slot was not measured again";
        const QStringList found = faults(*panel);
        EXPECT_TRUE(found.isEmpty()) << "widget " << panel->height() << " high:\n" << found.join(u'\n').toStdString();
        EXPECT_TRUE(showsText(*panel, QStringLiteral("Playing in mpv"))) << "the notice is not on show";
        EXPECT_TRUE(showsText(*panel, QStringLiteral("Midnight Drive"))) << "the title is not on show";
    }
}

// A setting that makes a panel's least height grow (more connections listed) is measured again at once,
// not when the program next starts: every card of the section stays on show.
TEST(SlotFitCases, ASettingThatGrowsAPanelGrowsItsSlot)
{
    const WidgetKind kind(u"stats");
    Laid laid(kind, fillOf(kind), 5, defaultWindow.drawer);
    ASSERT_TRUE(laid.widget());
    laid.model.drawer.setConfig(0, {{QStringLiteral("connections"), QStringLiteral("10")}});
    TestLoop::flush();
    fillOf(kind).feed(*laid.widget());
    TestLoop::flush();
    for (const QWidget* part : laid.widget()->findChildren<QWidget*>())
        if (part->isVisibleTo(laid.widget())) {
            EXPECT_GE(part->height(), part->minimumSizeHint().height())
                << part->metaObject()->className() << " is given less than its least height";
        }
    // As many interface cards as a slot built with the new setting shows.
    Fill raised = fillOf(kind);
    raised.config.insert(QStringLiteral("connections"), QStringLiteral("10"));
    Laid fresh(kind, raised, 5, defaultWindow.drawer);
    const auto* section = laid.widget()->findChild<NetSection*>();
    const auto* freshSection = fresh.widget()->findChild<NetSection*>();
    ASSERT_TRUE(section && freshSection);
    EXPECT_EQ(section->hiddenCards(), freshSection->hiddenCards()) << "an interface card is left out";
}

// A title longer than the panel, or one word wider than it, ends in "…" and keeps the whole of it as
// the tooltip.
TEST(SlotFitCases, ALongTitleEndsInAnEllipsis)
{
    for (const QString& title : {QString(150, u'W'), QStringLiteral("Symphony No. 9 in D minor, Op. 125 \"Choral\" - "
                                                                    "IV. Presto - Allegro assai (Live at the Hall)")}) {
        const WidgetKind kind(u"nowplaying");
        Laid laid(kind, {}, 5, defaultWindow.drawer);
        auto* panel = qobject_cast<NowPlayingWidget*>(laid.widget());
        ASSERT_TRUE(panel);
        auto* own = new QuietModel(panel);
        own->bus.title = title;
        own->bus.playing = true;
        WidgetContext context = panel->context();
        context.services.nowPlaying = &own->model;
        panel->setContext(context);
        own->model.refresh(QStringLiteral("auto"));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return own->model.track().has_value(); }));
        TestLoop::flush();
        const QStringList found = faults(*panel);
        EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
        bool ended = false;
        for (const QLabel* label : panel->findChildren<QLabel*>())
            if (label->toolTip() == title && label->isVisibleTo(panel))
                ended = label->text().endsWith(u'…');
        EXPECT_TRUE(ended) << title.toStdString();
    }
}

// The buddy list's header counts the whole list ("5/12"), not only the rows a short slot shows.
TEST(SlotFitCases, BuddyCountIsOfTheWholeList)
{
    const WidgetKind kind(u"choombas");
    Laid laid(kind, fillOf(kind), fiveSlots.count, fiveSlots.size);
    auto* widget = qobject_cast<ChoombasOnlineWidget*>(laid.widget());
    ASSERT_TRUE(widget);
    ASSERT_EQ(widget->roster().size(), 12);
    const auto online = std::count_if(widget->roster().begin(), widget->roster().end(),
                                      [](const ChoombasBuddy& buddy) { return buddy.online; });
    EXPECT_TRUE(showsText(*widget, QStringLiteral("%1/12").arg(online)));
}

// Content is for kinds the application has: a kind renamed or dropped leaves no content behind unused.
TEST(SlotFitCases, ContentIsForKindsOfTheTable)
{
    for (const QString& id : fills().keys())
        EXPECT_TRUE(allWidgetKinds().contains(WidgetKind(id))) << id.toStdString();
}

} // namespace
