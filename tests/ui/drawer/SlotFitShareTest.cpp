// Panels of every kind with real content side by side, as a user sets the drawer up on a desktop machine
// (no battery, Ethernet only, fourteen listening ports, a repository with eight commits, a player whose
// titles are long and short): three, four and five slots beside 1320×820, 1320×995 and 885×600 windows.
// The height goes to the slots whose rows are hidden, no list shows only its count or keeps room for what
// the machine does not have, and nothing moves while what the panels show changes.
#include "../system/SystemUiSupport.h"
#include "DrawerUiSupport.h"
#include "SlotFitSupport.h"
#include "core/media/NowPlaying.h"
#include "core/network/PulseModel.h"
#include "core/shell/SessionContext.h"
#include "core/system/DockerList.h"
#include "core/system/PortWatch.h"
#include "core/system/ProcessSampler.h"
#include "platform/PlayerBus.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/ambient/WorldClocksWidget.h"
#include "ui/chat/ChoombasOnlineWidget.h"
#include "ui/chat/NightCityWireWidget.h"
#include "ui/drawer/SlotColumn.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/media/NowPlayingWidget.h"
#include "ui/network/CertExpiryWidget.h"
#include "ui/network/PingGridWidget.h"
#include "ui/network/PulseWidget.h"
#include "ui/system/DockerWidget.h"
#include "ui/system/GitPulseWidget.h"
#include "ui/system/PortWatchWidget.h"
#include "ui/system/ProcessesWidget.h"
#include "ui/system/SystemStatsWidget.h"
#include "ui/system/ThermalPowerWidget.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <vector>

namespace {

using SlotFitSupport::as;
using SlotFitSupport::fitViews;

[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// A panel as a user has it: its settings, what it has read by now, what each next frame brings, and the
// texts of its rows (none: it is no list).
struct Panel {
    QString kind;
    WidgetConfig config;
    std::function<void(CyberWidget&)> feed = {};
    std::function<void(CyberWidget&)> next = {};
    std::function<QStringList(CyberWidget&)> rows = {};
};

QStringList loopback(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("127.0.0.%1").arg(i);
    return out;
}

// Six pinned hosts, the last two silent after a while; each frame is one more round.
void pulseRounds(PulseWidget& w, int rounds)
{
    PulseModel model(w.hosts());
    for (int round = 0; round < rounds; ++round) {
        PulseModel::Results results;
        for (qsizetype i = 0; i < w.hosts().size(); ++i)
            results.insert(w.hosts()[i], i >= 4 && round > 5 ? std::nullopt : std::optional<double>(0.05 + 0.01 * i));
        model.record(results, 2);
    }
    w.present(model);
}

const QStringList certDomains{QStringLiteral("127.0.0.1:8441"), QStringLiteral("127.0.0.1:8442"),
                              QStringLiteral("127.0.0.1:8443"), QStringLiteral("127.0.0.1:8444"),
                              QStringLiteral("127.0.0.1:8445"), QStringLiteral("localhost")};

void certChecked(CertExpiryWidget& w)
{
    const std::optional<qint64> days[]{400, 20, 14, 5, -3, std::nullopt};
    for (int i = 0; i < 6; ++i)
        w.store(certDomains[i], days[i]);
}

const QStringList buddies{QStringLiteral("NEON_SAMURAI"), QStringLiteral("ghost-deck"), QStringLiteral("VIPER_XL"),
                          QStringLiteral("jackie"),       QStringLiteral("MAELSTROM"),  QStringLiteral("silverhand"),
                          QStringLiteral("KIROSHI_9"),    QStringLiteral("afterlife"),  QStringLiteral("PANAM_77"),
                          QStringLiteral("judy-bd"),      QStringLiteral("T_BUG"),      QStringLiteral("claire")};
const QStringList zones{QStringLiteral("LONDON"),   QStringLiteral("TOKYO"),     QStringLiteral("DENVER"),
                        QStringLiteral("AUCKLAND"), QStringLiteral("KATHMANDU"), QStringLiteral("NEW YORK")};

// Fourteen ports this machine listens on, for as long as the tests run.
QStringList listeners()
{
    static const auto servers = [] {
        auto out = std::make_shared<std::vector<std::unique_ptr<QTcpServer>>>();
        for (int i = 0; i < 14; ++i) {
            out->push_back(std::make_unique<QTcpServer>());
            out->back()->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        }
        return out;
    }();
    QStringList out;
    for (const auto& server : *servers)
        out << QStringLiteral("127.0.0.1:%1").arg(server->serverPort());
    return out;
}

// A repository with eight commits, the shell's folder in every trial.
const QString& repository()
{
    static QTemporaryDir dir;
    static const QString repo = [] {
        const QString path = dir.filePath(QStringLiteral("repo"));
        QStringList subjects;
        for (int i = 1; i <= 8; ++i)
            subjects << QStringLiteral("change number %1 of the drawer").arg(i);
        SystemUi::makeRepo(path, subjects);
        return path;
    }();
    return repo;
}

// A music player whose tracks have a long title (two lines in a slot) and a short one, by turns.
struct Player final : PlayerBus {
    std::atomic_bool longTitle = true;
    QStringList running() override { return {QStringLiteral("org.mpris.MediaPlayer2.mpv")}; }
    QStringList startable() override { return {}; }
    PlayerAnswer read(const QString&) override
    {
        const QString title =
            longTitle ? QStringLiteral("Midnight Drive Through The Neon Rain Of Night City") : QStringLiteral("Dusk");
        return {
            QStringLiteral("Playing"),
            {{QStringLiteral("xesam:title"), title},
             {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("Synth Rider")}},
             {QStringLiteral("xesam:album"), QStringLiteral("Neon Nights")},
             {QStringLiteral("mpris:length"), qlonglong(240'000'000)},
             {QStringLiteral("mpris:trackid"), longTitle ? QStringLiteral("/track/1") : QStringLiteral("/track/2")}},
            30'000'000,
            {}};
    }
    PlayerIdentity identify(const QString&) override { return {QStringLiteral("mpv"), true, {}}; }
    PlayerBusError call(const QString&, const QString&) override { return {}; }
    PlayerBusError playFirstPlaylist(const QString&) override { return {}; }
    bool start(const QString&) override { return false; }
    void raise(const QString&) override {}
};

// A now-playing model of its own that goes with the panel.
struct OwnPlayer : QObject {
    using QObject::QObject;
    Player bus;
    NowPlaying model{bus, NowPlaying::Config{}};
};

// The player's next track, read as a poll reads it.
void nextTrack(NowPlaying& model)
{
    bool read = false;
    const QMetaObject::Connection link = QObject::connect(&model, &NowPlaying::refreshed, [&read] { read = true; });
    model.refresh(QStringLiteral("auto"));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return read; }));
    QObject::disconnect(link);
}

// Lets a panel run until its poll has refreshed it once, as on a machine where the drawer is open.
template <typename W> void refreshOnce(W& w)
{
    const int before = w.refreshes();
    WidgetContext context = w.context();
    context.widgetsActive = true;
    w.setContext(context);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return w.refreshes() > before; }, 20000)) << w.metaObject()->className();
    context.widgetsActive = false;
    w.setContext(context);
}

// The panels of the trials, in the order their slots are taken from: the lists first, then every other
// kind of the application.
QList<Panel> panels()
{
    QList<Panel> out{
        {QStringLiteral("pulse"),
         {{QStringLiteral("hosts"), loopback(6).join(QStringLiteral(", "))}},
         as<PulseWidget>([](PulseWidget& w) { pulseRounds(w, 20); }),
         [rounds = std::make_shared<int>(20)](CyberWidget& w) {
             pulseRounds(*qobject_cast<PulseWidget*>(&w), ++*rounds);
         },
         [](CyberWidget&) { return loopback(6); }},
        {QStringLiteral("cert"),
         {{QStringLiteral("domains"), certDomains.join(u' ')}},
         as<CertExpiryWidget>(certChecked),
         as<CertExpiryWidget>(certChecked),
         [](CyberWidget&) { return certDomains; }},
        {QStringLiteral("ping"),
         {{QStringLiteral("hosts"), loopback(8).join(QStringLiteral(", "))}},
         as<PingGridWidget>([](PingGridWidget& w) {
             for (const QString& host : w.hosts())
                 w.store(host, host.endsWith(u'8') ? std::nullopt : std::optional<double>(0.04));
         }),
         as<PingGridWidget>([](PingGridWidget& w) {
             for (const QString& host : w.hosts())
                 w.store(host, host.endsWith(u'8') ? std::nullopt : std::optional<double>(0.06));
         }),
         [](CyberWidget&) { return loopback(8); }},
        {QStringLiteral("wire"),
         {{QStringLiteral("mode"), QStringLiteral("lore")}},
         {},
         {},
         [](CyberWidget& panel) {
             QStringList rows;
             for (const QString& headline : qobject_cast<NightCityWireWidget*>(&panel)->headlines().mid(0, 4))
                 rows << QStringLiteral("▸ ") + headline.left(12);
             return rows;
         }},
        {QStringLiteral("choombas"),
         {{QStringLiteral("names"), buddies.join(u'|')}, {QStringLiteral("seed"), QStringLiteral("7")}},
         {},
         as<ChoombasOnlineWidget>([](ChoombasOnlineWidget& w) { w.step(); }),
         [](CyberWidget&) { return buddies; }},
        {QStringLiteral("clocks"),
         {{QStringLiteral("zones"), QStringLiteral("LONDON=Europe/London, TOKYO=Asia/Tokyo, DENVER=America/Denver, "
                                                   "AUCKLAND=Pacific/Auckland, KATHMANDU=Asia/Kathmandu, "
                                                   "NEW YORK=America/New_York")},
          {QStringLiteral("format"), QStringLiteral("24h")}},
         {},
         as<WorldClocksWidget>([](WorldClocksWidget& w) { w.tick(); }),
         [](CyberWidget&) { return zones; }},
        {QStringLiteral("cipherdrop"), {}, {}, as<CipherDropWidget>([](CipherDropWidget& w) { w.advance(); })},
        {QStringLiteral("ports"),
         {},
         as<PortWatchWidget>([](PortWatchWidget& w) {
             ASSERT_EQ(listeners().size(), 14);
             refreshOnce(w);
         }),
         {},
         [](CyberWidget& panel) {
             QStringList addresses;
             for (const QString& line : qobject_cast<PortWatchWidget*>(&panel)->lineTexts())
                 addresses << line.left(18).trimmed();
             return addresses;
         }},
        {QStringLiteral("git"),
         {},
         as<GitPulseWidget>([](GitPulseWidget& w) { refreshOnce(w); }),
         {},
         [](CyberWidget& panel) {
             QStringList hashes;
             for (const QString& commit : qobject_cast<GitPulseWidget*>(&panel)->commits())
                 hashes << commit.section(u' ', 0, 0);
             return hashes;
         }},
        {QStringLiteral("thermal"), {}, as<ThermalPowerWidget>([](ThermalPowerWidget& w) {
             // A desktop: thermal sensors, mains power, no battery.
             PowerReading reading;
             reading.onAC = true;
             w.present(reading);
         })},
        {QStringLiteral("stats"), {}, as<SystemStatsWidget>([](SystemStatsWidget& w) {
             w.present(
                 {QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5)), 0.17, 0.013, {6.2, 15.5}, QStringLiteral("desktop")});
             NetModel* model = w.context().services.network;
             ASSERT_TRUE(model);
             model->attach();
             for (int i = 0; i < 8; ++i)
                 model->tick();
             ASSERT_TRUE(TestLoop::waitUntil([&] { return model->resolvingCount() == 0; }));
             model->detach();
         })},
        {QStringLiteral("procs"), {}, as<ProcessesWidget>([](ProcessesWidget& w) {
             ProcessSampler::Sampler sampler;
             sampler.sample();
             w.present(sampler.sample());
         })},
        {QStringLiteral("docker"),
         {},
         as<DockerWidget>([](DockerWidget& w) {
             QString out;
             for (int i = 1; i <= 9; ++i)
                 out += QStringLiteral("service-%1\tUp %1 hours (healthy)\n").arg(i);
             w.present(DockerList::read(QStringLiteral("/usr/bin/docker"), {out, true}));
         }),
         {},
         [](CyberWidget&) {
             QStringList names;
             for (int i = 1; i <= 9; ++i)
                 names << QStringLiteral("service-%1 ").arg(i);
             return names;
         }},
        {QStringLiteral("nowplaying"),
         {},
         as<NowPlayingWidget>([](NowPlayingWidget& w) {
             auto* own = new OwnPlayer(&w);
             own->setObjectName(QStringLiteral("ownPlayer"));
             WidgetContext context = w.context();
             context.services.nowPlaying = &own->model;
             w.setContext(context);
             nextTrack(own->model);
         }),
         as<NowPlayingWidget>([](NowPlayingWidget& w) {
             // No meta-object of its own: found by name.
             auto* own = static_cast<OwnPlayer*>(w.findChild<QObject*>(QStringLiteral("ownPlayer")));
             ASSERT_TRUE(own);
             own->bus.longTitle = !own->bus.longTitle;
             nextTrack(own->model);
         })},
    };
    // Every other kind as a new slot of it shows itself on this machine.
    for (const WidgetKind& kind : allWidgetKinds())
        if (std::none_of(out.begin(), out.end(), [&](const Panel& p) { return p.kind == kind.rawValue(); }))
            out << Panel{kind.rawValue(), {}};
    return out;
}

// The drawer beside the terminal of each window (title bar, tab strip, status bar and footer taken off).
struct Window {
    const char* name;
    QSize drawer;
};
const Window windows[]{{"1320x820", QSize(370, 732)}, {"1320x995", QSize(370, 907)}, {"885x600", QSize(370, 512)}};

struct Case {
    Window window;
    int count;
    int first; // the panel the slots start with, the others following in turn
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.count << " slots from " << panels()[c.first].kind.toStdString() << " beside " << c.window.name;
}

// Each window and count with every kind in some trial: the slots of one trial follow those of the last.
std::vector<Case> cases()
{
    std::vector<Case> out;
    const auto kinds = int(panels().size());
    for (const Window& window : windows)
        for (int count : {3, 4, 5})
            for (int first = 0; first < kinds; first += count)
                out.push_back({window, count, first});
    return out;
}

struct Laid {
    QList<Panel> chosen;
    DrawerUi::Model model;
    SessionContext session;
    SlotFitSupport::Network network{false};
    std::unique_ptr<WidgetDrawer> drawer;

    static QList<Panel> pick(const Case& c)
    {
        const QList<Panel> all = panels();
        QList<Panel> out;
        for (int i = 0; i < c.count; ++i)
            out << all[(c.first + i) % all.size()];
        return out;
    }
    static QList<WidgetKind> kinds(const QList<Panel>& panels)
    {
        QList<WidgetKind> out;
        for (const Panel& panel : panels)
            out << WidgetKind(panel.kind);
        return out;
    }

    explicit Laid(const Case& c) : chosen(pick(c)), model(kinds(chosen))
    {
        for (int i = 0; i < chosen.size(); ++i)
            model.drawer.setConfig(i, chosen[i].config);
        session.setCwd(repository());
        session.setCwdFromOSC(true);
        for (int i = 0; i < 12; ++i)
            DrawerUi::runCommand(session.tracker(), QStringLiteral("make -j8 test-%1").arg(i), i % 4 ? 0 : 2, 3.5 * i,
                                 10 * i);
        WidgetServices services;
        services.network = &network.model;
        drawer = std::make_unique<WidgetDrawer>(model.window, model.keyboard, fitViews(), DrawerUi::theme(), nullptr,
                                                services);
        drawer->setSession(&session);
        drawer->setWidgetsActive(false);
        // Tall enough for every slot to be on show while the panels read what this machine has.
        drawer->resize(c.window.drawer.width(), 4000);
        drawer->show();
        TestLoop::flush();
        for (int i = 0; i < chosen.size(); ++i)
            if (chosen[i].feed)
                chosen[i].feed(*panel(i));
        drawer->resize(c.window.drawer);
        // A panel whose least height grew is measured again by its slot, and the drawer laid out anew.
        for (int i = 0; i < 4; ++i)
            TestLoop::flush();
    }
    CyberWidget* panel(int i) const { return drawer->slotView(i)->widget(); }
};

// What a panel shows whole when it is `height` high: every run of text that nothing cuts through, sorted.
QStringList shownAt(CyberWidget& panel, int height)
{
    const QSize was = panel.size();
    panel.resize(was.width(), height);
    QStringList out;
    for (const DrawnText& t : TextRecorder::of(panel)) {
        // The glyphs' own height: a font's ascent and descent leave room above and below its letters.
        const QRect glyphs = t.box.adjusted(0.5, 2, -0.5, -2).toAlignedRect();
        if (!t.text.trimmed().isEmpty() && (QRegion(glyphs) - t.visible).isEmpty())
            out << t.text;
    }
    panel.resize(was);
    out.sort();
    return out;
}

// How many rows shown text counts as left out ("+3 more", or a tile's "+3"); 0 when none are.
int leftOut(const QStringList& shown)
{
    static const QRegularExpression more(QStringLiteral("^\\+(\\d+)( more)?$"));
    for (const QString& text : shown)
        if (const QRegularExpressionMatch match = more.match(text.trimmed()); match.hasMatch())
            return match.captured(1).toInt();
    return 0;
}

// How much of its height a slot could give up and still show the same: its blank space. Below its least
// height nothing is blank: its layout squeezes what must show.
int blankSpace(const SlotView& slot)
{
    CyberWidget& panel = *slot.widget();
    const QStringList now = shownAt(panel, panel.height());
    int same = 0;
    int lost = slot.height() - slot.minimumSizeHint().height() + 1;
    while (lost - same > 1) {
        const int mid = (same + lost) / 2;
        (shownAt(panel, panel.height() - mid) == now ? same : lost) = mid;
    }
    return same;
}

// How much of a panel's height lies above its first text on show and below its last.
int blankAroundText(CyberWidget& panel)
{
    double top = panel.height();
    double bottom = 0;
    for (const DrawnText& t : TextRecorder::of(panel))
        if (!t.text.trimmed().isEmpty() && !t.seen().isEmpty()) {
            top = std::min(top, t.box.top());
            bottom = std::max(bottom, t.box.bottom());
        }
    return bottom > top ? int(panel.height() - (bottom - top)) : 0;
}

// How much taller a panel that leaves rows out must be to show one more of them.
int roomForARow(CyberWidget& panel)
{
    constexpr int most = 2000;
    const int hidden = leftOut(shownAt(panel, panel.height()));
    int without = 0;
    int with = most;
    while (with - without > 1) {
        const int mid = (without + with) / 2;
        (leftOut(shownAt(panel, panel.height() + mid)) < hidden ? with : without) = mid;
    }
    return with;
}

QString nameOf(const Laid& laid, int i)
{
    return QStringLiteral("slot %1 (%2)").arg(i + 1).arg(laid.chosen[i].kind);
}

class SlotFitShare : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Where a panel of `drawer` leaves rows out while another slot lies blank for as long as one of them;
// empty when none does. `names` names the slots; `textOnly`: the panels show nothing but text, and a
// panel's height above and below its text is blank, whatever least height its slot keeps.
QStringList hiddenBesideBlank(const WidgetDrawer& drawer, const QStringList& names, bool textOnly = false)
{
    const auto count = int(drawer.slotViews().size());
    QList<int> blank;
    for (int i = 0; i < count; ++i)
        blank << (textOnly ? blankAroundText(*drawer.slotView(i)->widget()) : blankSpace(*drawer.slotView(i)));
    QStringList out;
    for (int i = 0; i < count; ++i) {
        CyberWidget& panel = *drawer.slotView(i)->widget();
        const int hidden = leftOut(shownAt(panel, panel.height()));
        if (hidden == 0)
            continue;
        const int row = roomForARow(panel);
        for (int j = 0; j < count; ++j)
            if (j != i && blank[j] >= row)
                out << QStringLiteral("%1 leaves %2 rows out and needs %3 more for one, while %4 has %5 blank")
                           .arg(names[i])
                           .arg(hidden)
                           .arg(row)
                           .arg(names[j])
                           .arg(blank[j]);
    }
    return out;
}

// A panel leaves rows out only when no other slot lies blank for as long as one of them: the height goes
// first where rows are hidden.
TEST_P(SlotFitShare, NoRowIsHiddenBesideBlankSpace)
{
    Laid laid(GetParam());
    QStringList names;
    for (int i = 0; i < laid.chosen.size(); ++i)
        names << nameOf(laid, i);
    const QStringList faults = hiddenBesideBlank(*laid.drawer, names);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Every list shows some of its rows, whatever it leaves out: never only the line that counts them.
TEST_P(SlotFitShare, EveryListShowsRows)
{
    Laid laid(GetParam());
    for (int i = 0; i < laid.chosen.size(); ++i) {
        if (!laid.chosen[i].rows)
            continue;
        CyberWidget& panel = *laid.panel(i);
        const QStringList shown = shownAt(panel, panel.height());
        const QStringList rows = laid.chosen[i].rows(panel);
        const bool any = std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
            return std::any_of(shown.begin(), shown.end(), [&](const QString& text) { return text.contains(row); });
        });
        EXPECT_TRUE(any) << nameOf(laid, i).toStdString()
                         << " shows none of its rows: " << shown.join(QStringLiteral(" | ")).toStdString();
    }
}

// Where every slot, panel and button of the drawer is.
QList<QRect> places(const WidgetDrawer& drawer)
{
    QList<QRect> out;
    for (const SlotView* view : drawer.slotViews()) {
        out << view->geometry() << view->widget()->geometry();
        for (const QAbstractButton* button : view->widget()->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(view->widget()))
                out << QRect(button->mapTo(&drawer, QPoint(0, 0)), button->size());
    }
    return out;
}

// Panels whose content changes every few seconds (a new saying, a flipped buddy, a ping round, the
// clock) keep their height and their buttons' place while the settings stay.
TEST_P(SlotFitShare, PanelsKeepTheirPlaceFromFrameToFrame)
{
    Laid laid(GetParam());
    const QList<QRect> first = places(*laid.drawer);
    for (int frame = 1; frame <= 24; ++frame) {
        for (int i = 0; i < laid.chosen.size(); ++i)
            if (laid.chosen[i].next)
                laid.chosen[i].next(*laid.panel(i));
        TestLoop::flush();
        TestLoop::flush();
        const QList<QRect> now = places(*laid.drawer);
        if (now != first) {
            for (int i = 0; i < laid.chosen.size(); ++i) {
                const SlotView* view = laid.drawer->slotView(i);
                std::cout << nameOf(laid, i).toStdString() << " at " << view->y() << ", " << view->height()
                          << " high, its panel " << view->widget()->height() << "\n";
            }
            FAIL() << "something moved at frame " << frame;
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    const Case& c = info.param;
    std::string window = c.window.name;
    std::replace(window.begin(), window.end(), 'x', '_');
    return "W" + window + "_" + std::to_string(c.count) + "From" + panels()[c.first].kind.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Trials, SlotFitShare, ::testing::ValuesIn(cases()), caseName);

// The drawer laid out as the program starts, before any panel has read anything; then the panels' data
// comes, and nobody resizes anything.
struct LateCase {
    const char* name;
    Window window;
    bool inRepository; // the shell's folder: the repository, or a folder in none
    int listening;     // the ports the test listens on, besides any the machine has
};

void PrintTo(const LateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SlotShareLate : public ::testing::TestWithParam<LateCase> {};

// A read of `count` processes, the busiest first.
Run::Result processes(int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out +=
            QStringLiteral("%1 %2 %3 worker-%1\n").arg(4000 + i).arg(40.0 / (i + 1), 0, 'f', 1).arg(90000 - 1000 * i);
    return {out, true};
}

// PORT WATCH, GIT PULSE and PROCESSES laid out before lsof, git and the process table answer: once they
// have, the height goes where rows are hidden, without a resize. No panel keeps height its text leaves
// blank (a one-line message, fewer processes than a read may give) while PORT WATCH leaves ports out.
TEST_P(SlotShareLate, DataThatComesAfterTheFirstShareIsSharedAgain)
{
    const LateCase& c = GetParam();
    QTemporaryDir outside;
    const QList<WidgetKind> kinds{WidgetKind(u"ports"), WidgetKind(u"git"), WidgetKind(u"procs")};
    DrawerUi::Model model(kinds);
    SessionContext session;
    session.setCwd(c.inRepository ? repository() : outside.path());
    session.setCwdFromOSC(true);
    std::vector<std::unique_ptr<QTcpServer>> servers;
    for (int i = 0; i < c.listening; ++i) {
        servers.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(servers.back()->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    }
    WidgetDrawer drawer(model.window, model.keyboard, fitViews(), DrawerUi::theme());
    drawer.setSession(&session);
    drawer.setWidgetsActive(false);
    drawer.resize(c.window.drawer);
    drawer.show();
    for (int i = 0; i < 4; ++i)
        TestLoop::flush();
    auto* column = dynamic_cast<SlotColumn*>(drawer.slotView(0)->parentWidget()->layout());
    ASSERT_TRUE(column);

    auto* ports = qobject_cast<PortWatchWidget*>(drawer.slotView(0)->widget());
    refreshOnce(*ports);
    ASSERT_GE(ports->lineTexts().size(), c.listening);
    auto* git = qobject_cast<GitPulseWidget*>(drawer.slotView(1)->widget());
    refreshOnce(*git);
    ASSERT_EQ(git->notRepo(), !c.inRepository);
    // Fewer processes than a read may list, as in a container.
    qobject_cast<ProcessesWidget*>(drawer.slotView(2)->widget())->present(processes(5));

    const QStringList names{QStringLiteral("PORT WATCH"), QStringLiteral("GIT PULSE"), QStringLiteral("PROCESSES")};
    QStringList faults;
    EXPECT_TRUE(TestLoop::waitUntil(
        [&] {
            // What each panel now wants, shared.
            TestLoop::flush();
            if (column->shareWaiting())
                return false;
            faults = hiddenBesideBlank(drawer, names, true);
            return faults.isEmpty();
        },
        10000))
        << faults.join(u'\n').toStdString();
    EXPECT_EQ(drawer.size(), c.window.drawer);
}

INSTANTIATE_TEST_SUITE_P(Starts, SlotShareLate,
                         // Enough ports of its own that PORT WATCH leaves some out, however many more the
                         // machine listens on.
                         ::testing::Values(LateCase{"Tall", windows[1], true, 40},
                                           LateCase{"Small", windows[2], true, 14},
                                           LateCase{"SmallOutsideARepository", windows[2], false, 14}),
                         [](const ::testing::TestParamInfo<LateCase>& info) { return info.param.name; });

QString services(int count)
{
    QString out;
    for (int i = 1; i <= count; ++i)
        out += QStringLiteral("service-%1\tUp %1 hours (healthy)\n").arg(i);
    return out;
}

// A list whose rows come and go many times a second has the drawer share its height again at most once a
// second, and after the last change once more, so the list shows what it now has.
TEST(SlotShareAgain, AtMostOnceASecondAndAfterTheLastChange)
{
    DrawerUi::Model model({WidgetKind(u"docker"), WidgetKind(u"clocks"), WidgetKind(u"cipherdrop")});
    WidgetDrawer drawer(model.window, model.keyboard, fitViews(), DrawerUi::theme());
    drawer.setWidgetsActive(false);
    drawer.resize(windows[2].drawer);
    drawer.show();
    for (int i = 0; i < 4; ++i)
        TestLoop::flush();
    auto* docker = qobject_cast<DockerWidget*>(drawer.slotView(0)->widget());
    ASSERT_TRUE(docker);
    auto* column = dynamic_cast<SlotColumn*>(drawer.slotView(0)->parentWidget()->layout());
    ASSERT_TRUE(column);

    const int before = column->shares();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 60; ++i) {
        docker->present(DockerList::read(QStringLiteral("/usr/bin/docker"), {services(1 + i % 3), true}));
        TestLoop::flush();
    }
    const qint64 took = clock.elapsed();
    const int during = column->shares() - before;
    EXPECT_LE(during, 2 + took / SlotColumn::shareGapMs) << during << " shares in " << took << " ms";

    // A list longer than any before: posted, not yet shared.
    const int last = column->shares();
    docker->present(DockerList::read(QStringLiteral("/usr/bin/docker"), {services(9), true}));
    EXPECT_TRUE(TestLoop::waitUntil([&] { return column->shares() > last; }, 10000));
    const QStringList names{QStringLiteral("DOCKER"), QStringLiteral("CLOCKS"), QStringLiteral("CIPHER DROP")};
    QStringList faults;
    EXPECT_TRUE(TestLoop::waitUntil(
        [&] {
            faults = hiddenBesideBlank(drawer, names);
            return faults.isEmpty();
        },
        10000))
        << faults.join(u'\n').toStdString();
}

} // namespace
