// Every kind laid out in the smallest slot the drawer gives (five slots beside a 1320×820 terminal) and in
// a tall one, with long names and many rows: no child widget or painted row outside its panel, over
// another, or cut through; a reviewed picture of each kind at the small size.
#include "../theme/Screenshot.h"
#include "DrawerUiSupport.h"
#include "core/base/Run.h"
#include "core/shell/SessionContext.h"
#include "ui/ambient/GlobeTraceWidget.h"
#include "ui/chat/ChoombasOnlineWidget.h"
#include "ui/drawer/SlotView.h"
#include "ui/drawer/WidgetDrawer.h"
#include "ui/network/CertExpiryWidget.h"
#include "ui/network/PingGridWidget.h"
#include "ui/system/DockerWidget.h"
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
#include <functional>
#include <iostream>

namespace {

[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

// The drawer beside the terminal in a 1320×820 window (title bar, tab strip, status bar and footer taken
// off the height) and in a 1600×1000 one.
constexpr QSize smallDrawer(370, 732);
constexpr QSize tallDrawer(370, 912);

struct Fill {
    WidgetConfig config;                    // the slot's settings
    std::function<void(CyberWidget&)> feed; // what the widget would have read by now
};

struct Case {
    WidgetKind kind;
    // Whether the small picture is the same on every run (no clock, random source or live figures).
    bool stablePicture;
    Fill fill;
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

template <typename W> std::function<void(CyberWidget&)> as(std::function<void(W&)> f)
{
    return [f](CyberWidget& widget) {
        auto* w = qobject_cast<W*>(&widget);
        ASSERT_TRUE(w) << widget.metaObject()->className();
        f(*w);
    };
}

const QList<Case>& cases()
{
    static const QList<Case> all{
        {WidgetKind(u"stats"),
         false,
         {{}, as<SystemStatsWidget>([](SystemStatsWidget& w) {
              w.present({QDateTime(QDate(2026, 12, 9), QTime(21, 4, 5)), 0.97, 0.043, {61.2, 64}, longName});
          })}},
        {WidgetKind(u"clocks"),
         false,
         {{{QStringLiteral("zones"), QStringLiteral("SAN FRANCISCO BAY AREA=America/Los_Angeles, "
                                                    "KATHMANDU VALLEY=Asia/Kathmandu, LONDON=Europe/London, "
                                                    "TOKYO=Asia/Tokyo, NIGHT CITY=America/Denver, "
                                                    "AUCKLAND=Pacific/Auckland")},
           {QStringLiteral("format"), QStringLiteral("24h")}},
          {}}},
        {WidgetKind(u"nowplaying"), false, {}},
        {WidgetKind(u"weather"), false, {}},
        {WidgetKind(u"ping"), false, {{}, as<PingGridWidget>([](PingGridWidget& w) {
                                          for (const QString& host : w.hosts())
                                              w.store(host, 12.5);
                                      })}},
        {WidgetKind(u"pulse"), false, {}},
        {WidgetKind(u"ports"), false, {}},
        {WidgetKind(u"git"), false, {}},
        {WidgetKind(u"procs"), true, {{}, as<ProcessesWidget>([](ProcessesWidget& w) {
                                          w.present({psOutput(), true});
                                      })}},
        {WidgetKind(u"docker"),
         true,
         {{}, as<DockerWidget>([](DockerWidget& w) {
              QStringList rows;
              for (int i = 0; i < 9; ++i)
                  rows << QStringLiteral("%1-%2  Up 3 hours (healthy)").arg(longName).arg(i);
              w.present({std::nullopt, rows});
          })}},
        {WidgetKind(u"clipboard"), false, {}},
        {WidgetKind(u"cert"),
         false,
         {{{QStringLiteral("domains"), QStringLiteral("a.example.com b.example.com c.example.com "
                                                      "d.example.com e.example.com f.example.com ") +
                                           longName}},
          as<CertExpiryWidget>([](CertExpiryWidget& w) {
              for (const QString& domain : w.domains())
                  w.store(domain, 42);
          })}},
        {WidgetKind(u"netmap"), false, {}},
        {WidgetKind(u"sshstats"), true, {}},
        {WidgetKind(u"logtail"), false, {}},
        {WidgetKind(u"thermal"), true, {{}, as<ThermalPowerWidget>([](ThermalPowerWidget& w) {
                                            PowerReading reading;
                                            reading.thermal = PowerReading::Thermal::serious;
                                            reading.hasBattery = true;
                                            reading.percent = 57;
                                            reading.watts = -12.5;
                                            reading.minutesLeft = 143;
                                            w.present(reading);
                                        })}},
        {WidgetKind(u"ledger"), false, {}},
        {WidgetKind(u"grok"), false, {}},
        {WidgetKind(u"irc"), false, {}},
        {WidgetKind(u"matrix"), false, {}},
        {WidgetKind(u"hex"), false, {}},
        {WidgetKind(u"radar"), false, {}},
        {WidgetKind(u"globe"), false, {{{QStringLiteral("traceroute"), longName}}, {}}},
        {WidgetKind(u"audio"), false, {}},
        {WidgetKind(u"busy"), false, {}},
        {WidgetKind(u"glitch"), false, {}},
        {WidgetKind(u"glitchpet"), false, {}},
        {WidgetKind(u"cipherdrop"), false, {}},
        {WidgetKind(u"beatgrid"), false, {}},
        {WidgetKind(u"choombas"),
         true,
         {{{QStringLiteral("names"), QStringLiteral("NEON_SAMURAI_2077|ghost-in-the-deck|VIPER_CHROME_XL|"
                                                    "netrunner.jackie|MAELSTROM_RIPPER|silverhand-remix|"
                                                    "KIROSHI_OPTICS_9|rogue.afterlife|PANAM_PALMER_77|"
                                                    "judy-braindance|T_BUG_OVERRIDE|claire-russell")},
           {QStringLiteral("seed"), QStringLiteral("7")}},
          {}}},
        {WidgetKind(u"call"), false, {}},
        {WidgetKind(u"wire"), false, {}},
        {WidgetKind(u"cam"), false, {}},
    };
    return all;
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

// What is wrong with how `panel` is laid out, one line per fault; empty when it fits.
QStringList faults(const CyberWidget& panel)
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
    }
    return out;
}

struct Laid {
    DrawerUi::Model model;
    SessionContext session;
    std::unique_ptr<WidgetDrawer> drawer;

    Laid(const Case& c, int count, QSize size) : model(QList<WidgetKind>(count, c.kind))
    {
        model.drawer.setConfig(0, c.fill.config);
        for (int i = 0; i < 40; ++i)
            DrawerUi::runCommand(
                session.tracker(),
                QStringLiteral("rsync -avz --progress ./build/ %1:/srv/releases/%2").arg(longName).arg(i),
                i % 5 ? 0 : 23, 12.5 * i, 10 * i);
        drawer = std::make_unique<WidgetDrawer>(model.drawer, allWidgetViews(), DrawerUi::theme());
        drawer->setSession(&session);
        drawer->setWidgetsActive(false);
        drawer->resize(size);
        drawer->show();
        TestLoop::flush();
        if (c.fill.feed)
            c.fill.feed(*widget());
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

TEST_P(SlotFit, SmallSlotHoldsItsRowsWhole)
{
    const Case& c = GetParam();
    Laid laid(c, 5, smallDrawer);
    ASSERT_TRUE(laid.widget());
    EXPECT_GE(laid.widget()->height(), SlotView::widgetMinimumHeight);
    // Five slots share the drawer's height; a kind whose fixed rows need more makes the list scroll and
    // gets its own minimum instead.
    if (laid.drawer->slotScroll()->verticalScrollBar()->isVisible()) {
        EXPECT_EQ(laid.slot()->height(), laid.slot()->minimumSizeHint().height());
    }
    std::cout << c.kind.rawValue().toStdString() << ": widget " << laid.widget()->height() << " high\n";
    const QStringList found = faults(*laid.widget());
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    const QImage picture = laid.slot()->grab().toImage();
    const QString name = QStringLiteral("slot-small-") + c.kind.rawValue();
    if (c.stablePicture || qEnvironmentVariableIntValue("QUORTERM_BLESS") == 1)
        Screenshot::expectMatches(picture, name, QStringLiteral("ui-drawer-fit"));
    else
        picture.save(QStringLiteral(QUORTERM_BINARY_DIR "/ui-drawer-fit-") + name + QStringLiteral(".png"));
}

TEST_P(SlotFit, TallSlotHoldsItsRowsWhole)
{
    const Case& c = GetParam();
    Laid laid(c, 1, tallDrawer);
    ASSERT_TRUE(laid.widget());
    const QStringList found = faults(*laid.widget());
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

QList<int> slotHeights(const WidgetDrawer& drawer)
{
    QList<int> out;
    for (const SlotView* view : drawer.slotViews())
        out << view->height();
    return out;
}

// A slot keeps its height when what its widget shows changes; only the drawer's height and the number of
// slots move it. A tall drawer with few slots has height to spare, which the slots must not share out by
// what their widgets show.
TEST(SlotFitHeights, ContentDoesNotMoveSlots)
{
    struct Layout {
        int count;
        QSize size;
    };
    for (const Layout& layout : {Layout{5, smallDrawer}, Layout{2, tallDrawer}}) {
        SCOPED_TRACE(testing::Message() << layout.count << " slots");
        DrawerUi::Model model(QList<WidgetKind>(layout.count, WidgetKind(u"choombas")));
        for (int i = 0; i < layout.count; ++i)
            model.drawer.setConfig(i, {{QStringLiteral("names"), QStringLiteral("solo")}});
        WidgetDrawer drawer(model.drawer, allWidgetViews(), DrawerUi::theme());
        drawer.setWidgetsActive(false);
        drawer.resize(layout.size);
        drawer.show();
        TestLoop::flush();
        const QList<int> before = slotHeights(drawer);
        // Twelve buddies in the first slot, one in each of the others.
        model.drawer.setConfig(0, {{QStringLiteral("names"), QStringLiteral("a|b|c|d|e|f|g|h|i|j|k|l")}});
        TestLoop::flush();
        EXPECT_EQ(slotHeights(drawer), before);
    }
}

// What a widget reads once it runs (a long process list, every host answering) moves no slot, even in a
// drawer with height to spare.
TEST_P(SlotFit, WhatTheWidgetShowsMovesNoSlot)
{
    const Case& c = GetParam();
    if (!c.fill.feed)
        GTEST_SKIP() << "nothing to feed";
    DrawerUi::Model model(QList<WidgetKind>(3, c.kind));
    model.drawer.setConfig(0, c.fill.config);
    WidgetDrawer drawer(model.drawer, allWidgetViews(), DrawerUi::theme());
    drawer.setWidgetsActive(false);
    drawer.resize(tallDrawer);
    drawer.show();
    TestLoop::flush();
    const QList<int> before = slotHeights(drawer);
    ASSERT_TRUE(drawer.slotView(0)->widget());
    c.fill.feed(*drawer.slotView(0)->widget());
    TestLoop::flush();
    EXPECT_EQ(slotHeights(drawer), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SlotFit, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.kind.rawValue().toStdString();
                         });

TEST(SlotFitCases, CoverEveryKind)
{
    QList<WidgetKind> kinds;
    for (const Case& c : cases())
        kinds << c.kind;
    const auto& all = allWidgetKinds();
    EXPECT_EQ(kinds, QList<WidgetKind>(all.begin(), all.end()));
}

} // namespace
