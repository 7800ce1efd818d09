// Panels with real content side by side, as a user sets the drawer up: three, four and five slots beside
// 1320×820, 1320×995 and 885×600 windows. The height goes to the slots whose rows are hidden, no list
// shows only its count, and nothing moves while what the panels show changes.
#include "DrawerUiSupport.h"
#include "SlotFitSupport.h"
#include "core/network/PulseModel.h"
#include "ui/ambient/CipherDropWidget.h"
#include "ui/ambient/WorldClocksWidget.h"
#include "ui/chat/ChoombasOnlineWidget.h"
#include "ui/chat/NightCityWireWidget.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/network/CertExpiryWidget.h"
#include "ui/network/PingGridWidget.h"
#include "ui/network/PulseWidget.h"

#include <QAbstractButton>
#include <QLocale>
#include <QRegularExpression>
#include <memory>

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

// The panels of the trials, in the order their slots are taken from.
QList<Panel> panels()
{
    return {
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
    };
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

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const Window& window : windows)
        for (int count : {3, 4, 5})
            for (int first = 0; first < int(panels().size()); ++first)
                out.push_back({window, count, first});
    return out;
}

struct Laid {
    QList<Panel> chosen;
    DrawerUi::Model model;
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
        drawer = std::make_unique<WidgetDrawer>(model.window, fitViews(), DrawerUi::theme());
        drawer->setWidgetsActive(false);
        drawer->resize(c.window.drawer);
        drawer->show();
        TestLoop::flush();
        for (int i = 0; i < chosen.size(); ++i)
            if (chosen[i].feed)
                chosen[i].feed(*panel(i));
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

// A panel leaves rows out only when no other slot lies blank for as long as one of them: the height goes
// first where rows are hidden.
TEST_P(SlotFitShare, NoRowIsHiddenBesideBlankSpace)
{
    Laid laid(GetParam());
    const auto count = int(laid.chosen.size());
    QList<int> blank;
    for (int i = 0; i < count; ++i)
        blank << blankSpace(*laid.drawer->slotView(i));
    for (int i = 0; i < count; ++i) {
        CyberWidget& panel = *laid.panel(i);
        const int hidden = leftOut(shownAt(panel, panel.height()));
        if (hidden == 0)
            continue;
        const int row = roomForARow(panel);
        for (int j = 0; j < count; ++j)
            EXPECT_TRUE(j == i || blank[j] < row)
                << nameOf(laid, i).toStdString() << " leaves " << hidden << " rows out and needs " << row
                << " more for one, while " << nameOf(laid, j).toStdString() << " has " << blank[j] << " blank";
    }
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

} // namespace
