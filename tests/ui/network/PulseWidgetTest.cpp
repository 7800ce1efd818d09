// The pulse widget: its settings, cycles on loopback that write the prompt's bars file, the toasts and
// the picture. The bars file goes to a temporary data folder.
#include "ui/network/PulseWidget.h"

#include "../theme/Screenshot.h"
#include "NetworkUiSupport.h"
#include "core/network/PulseBarsFile.h"
#include "core/shell/SessionContext.h"
#include "core/term/ShellSessions.h"
#include "support/AllWidgetKinds.h"
#include "ui/kit/OutlineButton.h"

#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

using Pulse = NetworkUi::Shown<PulseWidget>;

namespace {

const std::optional<double> miss;

// The program's data folder in a temporary folder for one test, and the bars writer the program would hand
// its pulse widgets.
struct DataHome {
    QTemporaryDir dir;
    PulseBarsFile::Writer writer;
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    DataHome() { qputenv("XDG_DATA_HOME", dir.path().toUtf8()); }
    ~DataHome() { qputenv("XDG_DATA_HOME", saved); }

    QByteArray bars() const
    {
        QFile file(PulseBarsFile::url());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    void serve(Pulse& pulse) { pulse.serve({.pulseBars = &writer}); }
};

// The running shells as the program hands them to widgets: none, and a focused tab.
struct FocusedTab : ShellSessions {
    mutable SessionContext context;
    QList<Session*> all() const override { return {}; }
    SessionContext* focused() const override { return &context; }
};

// Every toast shown on the focused tab, in order.
struct Toasts {
    QStringList shown;
    QMetaObject::Connection connection;
    explicit Toasts(SessionContext& session)
    {
        connection = QObject::connect(&session, &SessionContext::toastChanged, [this, &session] {
            if (session.toast())
                shown.append(*session.toast());
        });
    }
    ~Toasts() { QObject::disconnect(connection); }
};

} // namespace

TEST(PulseWidget, ReadsItsSettings)
{
    struct Case {
        WidgetConfig config;
        double interval;
    };
    const Case cases[] = {
        {{}, 2},
        {{{"interval", "abc"}}, 3},
        {{{"interval", "0.1"}}, 0.5},
        {{{"interval", "120"}}, 60},
        {{{"interval", "1,5"}}, 1.5},
        {{{"interval", "5s"}}, 5},
        {{{"interval", "2 s"}}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PulseWidget::interval(c.config), c.interval) << c.config.value("interval").toStdString();
    EXPECT_EQ(PulseWidget::hosts({}), (QStringList{"gateway", "1.1.1.1", "8.8.8.8"}));
    EXPECT_EQ(PulseWidget::hosts({{"hosts", "NAS, nas -x router"}}), (QStringList{"NAS", "router"}));
}

TEST(PulseWidget, CyclesOnLoopbackAndWritesTheSignalBars)
{
    DataHome home;
    Pulse pulse({{"hosts", NetworkUi::loopbackHosts()}, {"interval", "0.5"}}, true);
    home.serve(pulse);
    const QStringList hosts = pulse.widget->hosts();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return pulse.widget->cycles() >= 2; }));
    EXPECT_EQ(pulse.widget->model().upCount(), hosts.size());
    EXPECT_EQ(pulse.widget->model().downCount(), 0);
    EXPECT_EQ(pulse.widget->model().track(hosts.last()).samples.size(), pulse.widget->cycles());
    EXPECT_EQ(pulse.widget->model().bars(), 4);
    EXPECT_EQ(home.bars(), QByteArray("4"));

    // Pausing while the pings are out drops that cycle; the rows keep their history.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return pulse.widget->poller().isBusy(); }));
    const int cycles = pulse.widget->cycles();
    pulse.widget->pauseButton()->click();
    EXPECT_TRUE(pulse.widget->isPaused());
    EXPECT_FALSE(pulse.widget->poller().isRunning());
    EXPECT_EQ(pulse.widget->pauseButton()->title(), QStringLiteral("Resume"));
    TestLoop::spin(1200);
    EXPECT_EQ(pulse.widget->cycles(), cycles);
    EXPECT_TRUE(pulse.widget->model().track("127.0.0.1").known());
    pulse.widget->pauseButton()->click();
    EXPECT_TRUE(pulse.widget->poller().isRunning());
    EXPECT_TRUE(TestLoop::waitUntil([&] { return pulse.widget->cycles() > cycles; }));

    // A list with no usable entry: no rows, an empty model, nothing pinged.
    pulse.set("hosts", "-x;y");
    EXPECT_TRUE(pulse.widget->model().hosts().isEmpty());
    EXPECT_TRUE(pulse.widget->model().tracks().isEmpty());
    EXPECT_FALSE(pulse.widget->poller().isRunning());
}

TEST(PulseWidget, ToastsOnceWhenAHostGoesDownAndWhenItComesBack)
{
    struct Case {
        const char* alert; // none: the setting is missing
        QStringList toasts;
    };
    const QStringList all{"● PULSE: a went DOWN — no reply", "● PULSE: b went DOWN — no reply",
                          "● PULSE: a is back UP"};
    const Case cases[] = {{nullptr, all}, {"toast", all}, {"sound", all}, {"loud", all}, {"off", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert ? c.alert : "(missing)");
        DataHome home;
        WidgetConfig config{{"hosts", "a, b"}};
        if (c.alert)
            config["alert"] = QString::fromUtf8(c.alert);
        Pulse pulse(config, false); // not running: the cycles are handed over by hand
        FocusedTab tab;
        pulse.serve({.shells = &tab, .pulseBars = &home.writer});
        Toasts toasts(tab.context);
        pulse.widget->recordCycle({{"a", miss}, {"b", miss}});
        pulse.widget->recordCycle({{"a", miss}, {"b", miss}});
        pulse.widget->recordCycle({{"a", miss}, {"b", miss}});
        pulse.widget->recordCycle({{"a", 3.0}, {"b", miss}});
        EXPECT_EQ(toasts.shown, c.toasts);
        if (!c.toasts.isEmpty()) {
            EXPECT_EQ(tab.context.toast(), c.toasts.last());
        }
        // Whatever the alert, the model records and the prompt's file follows: one of two down.
        EXPECT_EQ(home.bars(), QByteArray("2"));
    }
}

// Down five minutes at 2 s, then pinged every 60 s: the row says how long the host has been silent, not
// its misses times the new interval.
TEST(PulseWidget, UnreachableCountsTheTimeSinceTheFirstMiss)
{
    DataHome home;
    Pulse pulse({{"hosts", "a"}, {"interval", "2"}}, false); // the cycles are handed over by hand
    home.serve(pulse);
    const double start = PulseWidget::clockSeconds();
    const double first = start - 300; // when the first unanswered ping went out
    pulse.widget->recordCycle({{"a", 9.0}}, first - 2);
    for (double at = first; at < start; at += 2)
        pulse.widget->recordCycle({{"a", miss}}, at);
    pulse.config["interval"] = QStringLiteral("60");
    pulse.apply();
    pulse.widget->recordCycle({{"a", miss}}, start);
    ASSERT_TRUE(pulse.widget->model().track("a").down);
    ASSERT_EQ(pulse.widget->model().track("a").misses, 151);

    const QStringList lines = pulse.widget->shownStatusLines();
    const double took = PulseWidget::clockSeconds() - start;
    ASSERT_EQ(lines.size(), 1);
    ASSERT_TRUE(lines[0].startsWith(QStringLiteral("UNREACHABLE · "))) << lines[0].toStdString();
    const int shown = lines[0].section(u' ', 2, 2).toInt();
    EXPECT_GE(shown, 300) << lines[0].toStdString();
    EXPECT_LE(shown, 301 + took) << lines[0].toStdString();
}

// Down for a long time in a narrow panel, a host's state line may give up its word, never the figure and
// its unit; a panel wide enough shows the whole line.
TEST(PulseWidget, TheDownTimeIsNeverCut)
{
    struct Case {
        int seconds;
        int width; // the panel's, in its frame
        bool whole;
    };
    const Case cases[] = {
        {59, 250, false},     {1000, 260, false},   {1736, 260, false}, {1736, 290, false},
        {100000, 260, false}, {100000, 280, false}, {1736, 420, true},
    };
    // The word, whole or cut, then the figure and its unit; or those alone.
    const QRegularExpression shape(QStringLiteral("^(?:(.+) · )?([0-9]+) s$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.width);
        Pulse pulse({{"hosts", "nas.lan"}, {"interval", "2"}}, false, QSize(c.width, 200));
        const double now = PulseWidget::clockSeconds();
        pulse.widget->recordCycle({{"nas.lan", miss}}, now - c.seconds);
        pulse.widget->recordCycle({{"nas.lan", miss}}, now);
        TestLoop::flush();
        const QStringList lines = pulse.widget->shownStatusLines();
        const double took = PulseWidget::clockSeconds() - now;
        ASSERT_EQ(lines.size(), 1);
        const QString full = QStringLiteral("UNREACHABLE · %1 s");
        const QRegularExpressionMatch parts = shape.match(lines[0]);
        ASSERT_TRUE(parts.hasMatch()) << lines[0].toStdString();
        const QString word = parts.captured(1);
        EXPECT_TRUE(word.isEmpty() || word == u"UNREACHABLE" ||
                    (word.endsWith(u'…') && QStringLiteral("UNREACHABLE").startsWith(word.chopped(1))))
            << lines[0].toStdString();
        const int shown = parts.captured(2).toInt();
        EXPECT_GE(shown, c.seconds) << lines[0].toStdString();
        EXPECT_LE(shown, c.seconds + 1 + took) << lines[0].toStdString();
        if (c.whole)
            EXPECT_EQ(lines[0], full.arg(shown));
        else
            EXPECT_NE(lines[0], full.arg(shown)) << "a panel narrow enough to cut the line";
    }
}

TEST(PulseWidget, PromptBarsOffLeavesTheFileAlone)
{
    struct Case {
        const char* value;
        QByteArray file;
    };
    for (const Case& c : {Case{"off", "(missing)"}, Case{"yes", "3"}, Case{"on", "3"}}) {
        DataHome home;
        Pulse pulse({{"hosts", "a"}, {"promptBars", c.value}}, false);
        home.serve(pulse);
        pulse.widget->recordCycle({{"a", 25.0}});
        EXPECT_EQ(home.bars(), c.file) << c.value;
    }
    // No listed host with a sample: nothing to tell the prompt.
    DataHome home;
    Pulse pulse({{"hosts", "a"}}, false);
    home.serve(pulse);
    pulse.widget->recordCycle({{"other", 1.0}});
    EXPECT_EQ(home.bars(), QByteArray("(missing)"));
}

TEST(PulseWidget, MenusWriteTheSettings)
{
    Pulse pulse({{"hosts", "a"}}, false);
    EXPECT_EQ(pulse.widget->intervalButton()->title(), QStringLiteral("Interval: 2s"));
    EXPECT_EQ(pulse.widget->alertButton()->title(), QStringLiteral("Alert: Toast"));
    QStringList alerts;
    for (QAction* item : pulse.widget->alertMenu()->actions())
        alerts.append(item->text());
    EXPECT_EQ(alerts, (QStringList{"Toast", "Toast + Sound", "Off"}));
    EXPECT_EQ(pulse.widget->intervalMenu()->actions().at(0)->text(), QStringLiteral("0.5 s"));

    pulse.widget->alertMenu()->actions().at(1)->trigger();
    pulse.widget->intervalMenu()->actions().at(5)->trigger();
    TestLoop::flush();
    EXPECT_EQ(pulse.config.value("alert"), QStringLiteral("sound"));
    EXPECT_EQ(pulse.config.value("interval"), QStringLiteral("10"));
    EXPECT_EQ(pulse.widget->alertButton()->title(), QStringLiteral("Alert: Sound"));
    EXPECT_EQ(pulse.widget->intervalButton()->title(), QStringLiteral("Interval: 10s"));
    EXPECT_TRUE(pulse.widget->alertMenu()->actions().at(1)->isChecked());
}

TEST(PulseWidget, IsTheViewOfItsKind)
{
    const auto view = DrawerViews::view(WidgetKind(u"pulse"), NetworkUi::theme());
    EXPECT_TRUE(qobject_cast<PulseWidget*>(view.get()));
}

TEST(PulseWidget, Picture)
{
    Pulse pulse({{"hosts", "gateway, 127.0.0.1, 10.9.9.9, nas.lan"}}, false, QSize(380, 330));
    PulseModel model(pulse.widget->hosts());
    for (int i = 0; i < 60; ++i) {
        PulseModel::Results r;
        r.insert("gateway", 2.0 + (i % 7) * 0.6 + (i % 13 == 0 ? 4.0 : 0.0));
        r.insert("127.0.0.1", i % 17 == 5 ? miss : std::optional<double>(12.0 + (i * 7 % 11)));
        r.insert("10.9.9.9", i < 48 ? std::optional<double>(40.0 + (i * 5 % 9) * 3) : miss);
        model.record(r, 2);
    }
    pulse.widget->present(model);
    TestLoop::flush();
    Screenshot::expectMatches(pulse.frame->grab().toImage(), QStringLiteral("pulse"), QStringLiteral("ui-network"));
}
