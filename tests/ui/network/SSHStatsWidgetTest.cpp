// The remote statistics widget: its host choice, its series of figures, and polls of a private sshd.
#include "ui/network/SSHStatsWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "core/shell/SessionContext.h"
#include "support/AllWidgetKinds.h"
#include "support/SshPeer.h"
#include "ui/widgetkit/Poller.h"

#include <QFile>
#include <QLabel>

namespace {

using SSHStatsModel::marker;

// An empty host leaves the key out of the settings altogether, while a host of blanks is stored as
// it is, so both forms of "no host" can be tested.
WidgetContext slot(bool active, const QString& host)
{
    WidgetContext c;
    c.widgetsActive = active;
    if (!host.isEmpty())
        c.widgetConfig.insert(QStringLiteral("host"), host);
    return c;
}

// Builds what one successful poll prints: the marker, the CPU counters, then memory total and
// used, the load and the disk share. The counters are running totals, so output(20, 100) gives
// "cpu 20 0 0 80 0" and a share needs two such readings.
QString output(int busy, int total, const QString& rest = QStringLiteral("7812 2048\n0.42 0.31 0.25\n55%\n"))
{
    // idle and iowait make up what is not busy
    return marker + QStringLiteral("\ncpu %1 0 0 %2 0\n").arg(busy).arg(total - busy) + rest;
}

// A widget on a temporary home whose ssh cannot reach anything: every poll fails at once.
struct Offline {
    // The order of the members matters. The folder comes first because the defaults file and the
    // ssh client take their paths from it, and the widget comes last so that it is destroyed
    // before the session and defaults it was given.
    QTemporaryDir home;
    Defaults defaults{home.filePath(QStringLiteral("defaults.json"))};
    SessionContext session;
    SSHStatsWidget widget{DrawerUi::theme(), SSH::Client{QStringLiteral("/bin/false"), home.path()}, defaults};

    Offline() { widget.setSession(&session); }
};

} // namespace

TEST(SSHStatsWidget, IsTheViewOfSshstats)
{
    // The view is a temporary that lives until the end of this statement, long enough for the
    // cast, which gives null for a widget of another class.
    EXPECT_TRUE(dynamic_cast<SSHStatsWidget*>(DrawerViews::view(WidgetKind(u"sshstats"), DrawerUi::theme()).get()));
}

TEST(SSHStatsWidget, WithoutAHostShowsHowToGetOne)
{
    Offline o;
    // The temporary home starts out empty, and opening a file for writing does not create its
    // parent folder.
    QDir(o.home.path()).mkpath(QStringLiteral(".ssh"));
    QFile config(o.home.filePath(QStringLiteral(".ssh/config")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The second b must not be listed again: two lines naming a, b, c and d are too many for this
    // case, so b stays single and the names keep the order of the file.
    config.write("Host a b\nHost c d\n");
    config.close();
    o.widget.setContext(slot(true, QStringLiteral("  ")));
    // The setting holds two blanks, which must count as no host and not as an invalid one.
    EXPECT_TRUE(o.widget.showsNoHost());
    EXPECT_EQ(o.widget.noHostLines(),
              (QStringList{"● NO SSH SESSION", SSHStatsModel::noSession, "Hosts in ~/.ssh/config: a, b, c"}));
    // The slot is active, so it is the lack of a host that keeps the poller still.
    EXPECT_FALSE(o.widget.poller().isRunning());
}

TEST(SSHStatsWidget, APinnedHostThatIsNotSafeIsNamedAsInvalid)
{
    Offline o;
    // One name with a space, one that ssh would take for an option, and one with a slash.
    for (const char* pinned : {"bad host", "-oProxyCommand=x", "web/1"}) {
        o.widget.setContext(slot(true, QString::fromUtf8(pinned)));
        // An invalid host is a state of its own: the panel names it instead of showing the help
        // for a missing host.
        EXPECT_FALSE(o.widget.showsNoHost()) << pinned;
        EXPECT_EQ(o.widget.invalidHost(), QString::fromUtf8(pinned));
        EXPECT_EQ(o.widget.headerText(), QStringLiteral("● ") + pinned + QStringLiteral(" pinned load ")) << pinned;
        EXPECT_EQ(o.widget.statusText(), QStringLiteral("invalid host")) << pinned;
        EXPECT_FALSE(o.widget.poller().isRunning()) << pinned;
    }
    // The tab's ssh session still wins over it.
    o.session.setSshHost(QStringLiteral("db1"));
    // No new context is handed over here: the widget has to follow the session's change by itself.
    EXPECT_EQ(o.widget.watched(), (SSHStatsModel::Host{"db1", SSHStatsModel::Source::session}));
    EXPECT_EQ(o.widget.invalidHost(), QString());
    EXPECT_NE(o.widget.statusText(), QStringLiteral("invalid host"));
}

TEST(SSHStatsWidget, TheTabsSessionWinsOverThePinnedHost)
{
    Offline o;
    // Inactive, so no poll can fail in the background and change the header between the checks.
    o.widget.setContext(slot(false, QStringLiteral("web2")));
    o.session.setSshHost(QStringLiteral("db1"));
    EXPECT_EQ(o.widget.watched(), (SSHStatsModel::Host{"db1", SSHStatsModel::Source::session}));
    EXPECT_EQ(o.widget.headerText(), QStringLiteral("● db1 session load "));
    // Clearing the session's host brings the pinned one back without a new context.
    o.session.setSshHost(std::nullopt);
    EXPECT_EQ(o.widget.watched(), (SSHStatsModel::Host{"web2", SSHStatsModel::Source::pinned}));
    EXPECT_FALSE(o.widget.showsNoHost());
}

TEST(SSHStatsWidget, BuildsItsSeriesAndBacksOffAfterFailures)
{
    Offline o;
    // Inactive, so the readings handed to present are the only ones, and the counts below are
    // exact.
    o.widget.setContext(slot(false, QStringLiteral("web2")));
    // The first reading gives memory at once but no CPU share yet.
    o.widget.present(output(20, 100), true);
    EXPECT_TRUE(o.widget.cpu().isEmpty());
    EXPECT_EQ(o.widget.mem(), QList<double>{2048.0 / 7812.0});
    // 2048 of 7812 MB: the used part is 2.0 G, and 7812 / 1024 = 7.6 is rounded to 8G.
    EXPECT_EQ(o.widget.memText(), QStringLiteral("2.0/8G"));
    EXPECT_EQ(o.widget.load(), QStringLiteral("0.42 0.31 0.25"));
    EXPECT_EQ(o.widget.disk(), QStringLiteral("55%"));
    EXPECT_EQ(o.widget.status(), SSHStatsModel::Status::ok());
    o.widget.present(output(70, 200), true);
    // The share comes from the differences: (70 - 20) / (200 - 100) = 0.5.
    EXPECT_EQ(o.widget.cpu(), QList<double>{0.5});
    // A reboot in between: counters fell, so no share this time.
    o.widget.present(output(5, 50), true);
    EXPECT_EQ(o.widget.cpu(), QList<double>{0.5});
    // A host without free or df keeps the memory and shows no disk.
    o.widget.present(output(30, 100, QStringLiteral("0.1 0.2 0.3\n")), true);
    // Three of the four readings so far carried memory figures; the last one adds no point, and
    // the text still shows the earlier value.
    EXPECT_EQ(o.widget.mem().size(), 3);
    EXPECT_EQ(o.widget.memText(), QStringLiteral("2.0/8G"));
    EXPECT_EQ(o.widget.disk(), QStringLiteral("–"));

    // The wait starts from 3 s and doubles with each failure in a row: 6, 12, 24, 48, then 60 in
    // place of 96.
    const QList<double> waits{6, 12, 24, 48, 60, 60};
    for (qsizetype i = 0; i < waits.size(); ++i) {
        // Flipped on every round, so a value remembered from an earlier failure would give the
        // wrong message.
        o.defaults.set(SSHStatsWidget::shareLoginKey, i % 2 == 0);
        o.widget.present(QStringLiteral("Permission denied (publickey)."), false);
        EXPECT_EQ(o.widget.wait(), waits[i]);
        EXPECT_TRUE(o.widget.status().isProblem());
        // The login-sharing setting is read at each failure.
        EXPECT_EQ(o.widget.status().text, SSHStatsModel::message(SSHStatsModel::StatsError::needsPassword(),
                                                                 QStringLiteral("web2"), i % 2 == 0));
    }
    EXPECT_EQ(o.widget.mem().size(), 3); // failures keep the figures
    // A single success ends the back-off: the wait returns to 3 s at once instead of shrinking
    // step by step.
    o.widget.present(output(50, 200), true);
    EXPECT_EQ(o.widget.wait(), 3);
    EXPECT_EQ(o.widget.failures(), 0);

    // The counters rise on every round, so each reading yields a share. Memory has had 3 + 1 + 70
    // = 74 points by the end, and both series must be held at maxPoints.
    for (int i = 0; i < 70; ++i)
        o.widget.present(output(100 * (i + 3), 1000 * (i + 3)), true);
    EXPECT_EQ(o.widget.cpu().size(), SSHStatsWidget::maxPoints);
    EXPECT_EQ(o.widget.mem().size(), SSHStatsWidget::maxPoints);
}

TEST(SSHStatsWidget, TheSessionsPortIdentityAndJumpHostComeWithItsHost)
{
    Offline o;
    o.widget.setContext(slot(false, QStringLiteral("web2")));
    // The port, the identity file and the jump host, in that order.
    const SSH::Options reach{"2222", "/home/ann/.ssh/id_x", "ops@gw"};
    o.session.setSshHost(QStringLiteral("deploy@web-01"), reach);
    EXPECT_EQ(o.widget.watched(), (SSHStatsModel::Host{"deploy@web-01", SSHStatsModel::Source::session}));
    EXPECT_EQ(o.widget.options(), reach);
    // Another port is another machine: a new series.
    o.widget.setContext(slot(true, QStringLiteral("web2")));
    // Kept as a copy to compare with after the change. The host's name stays the same, so the
    // identity has to depend on the options as well.
    const QString first = o.widget.poller().identity();
    o.session.setSshHost(QStringLiteral("deploy@web-01"), SSH::Options{"2200", "", ""});
    EXPECT_NE(o.widget.poller().identity(), first);
    // A pinned host is reached as the ssh configuration says.
    o.session.setSshHost(std::nullopt);
    EXPECT_EQ(o.widget.watched(), (SSHStatsModel::Host{"web2", SSHStatsModel::Source::pinned}));
    // The options belong to the session's host: none of them may be carried over to the pinned
    // one.
    EXPECT_EQ(o.widget.options(), SSH::Options{});
}

TEST(SSHStatsWidget, PausingKeepsTheFiguresAndResumingStartsAfresh)
{
    Offline o;
    o.widget.setContext(slot(false, QStringLiteral("web2")));
    o.widget.present(output(20, 100), true);
    o.widget.present(output(70, 200), true);
    // Another inactive context for the same host must not clear the series.
    o.widget.setContext(slot(false, QStringLiteral("web2")));
    EXPECT_EQ(o.widget.cpu().size(), 1);
    // Going from inactive to active is what starts a new series, even though the host is
    // unchanged.
    o.widget.setContext(slot(true, QStringLiteral("web2")));
    EXPECT_TRUE(o.widget.cpu().isEmpty());
    EXPECT_TRUE(o.widget.mem().isEmpty());
    // Read before the event loop runs again, while the new poll has yet to report its failure.
    EXPECT_EQ(o.widget.status(), SSHStatsModel::Status::connecting(QStringLiteral("Connecting to web2…")));
}

namespace {

// Starts a private sshd for each test and shows a widget whose ssh client uses it. The widget is
// created in SetUp because the client's paths are asked of the peer after it has started, and it
// is declared last so that it goes before the session and the defaults.
struct SSHStatsLive : ::testing::Test {
    SshPeer peer;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    SessionContext session;
    std::unique_ptr<SSHStatsWidget> widget;

    void SetUp() override
    {
        const QString error = peer.start();
        // A fatal failure here makes GoogleTest skip the test body, so the widget pointer is not
        // used while it is still null.
        ASSERT_TRUE(error.isEmpty()) << "the test's sshd could not start: " << error.toStdString();
        widget = std::make_unique<SSHStatsWidget>(DrawerUi::theme(), SSH::Client{peer.ssh(), peer.home()}, defaults);
        widget->setSession(&session);
        widget->resize(340, 200);
        // The widget has to be visible as well as active: hiding it stops the poller.
        widget->show();
    }
};

} // namespace

TEST_F(SSHStatsLive, PollsTheHostOverSsh)
{
    defaults.set(SSHStatsWidget::shareLoginKey, true);
    // A refused key first (the aliases share one connection once a login has worked).
    widget->setContext(slot(true, QStringLiteral("wrongkey")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->status().isProblem(); }, 60000));
    EXPECT_EQ(widget->status().text,
              SSHStatsModel::message(SSHStatsModel::StatsError::needsPassword(), QStringLiteral("wrongkey"), true));
    // One failure doubles the 3 s wait to 6.
    EXPECT_EQ(widget->wait(), 6);

    // The tab's ssh session takes over from the pinned host.
    session.setSshHost(QStringLiteral("peer"));
    // The switch shows at once, without waiting for the back-off of the refused host to run out.
    EXPECT_EQ(widget->status(), SSHStatsModel::Status::connecting(QStringLiteral("Connecting to peer…")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->status().kind == SSHStatsModel::Status::Kind::ok; }, 60000))
        << widget->status().text.toStdString();
    // The peer keeps the arguments of its last call, so this checks the real command line: those
    // for the host, followed by the statistics command.
    EXPECT_EQ(peer.lastArgs(), SSH::args(QStringLiteral("peer"), peer.home()) << SSHStatsWidget::cmd);
    EXPECT_EQ(widget->mem().size(), 1);
    EXPECT_TRUE(widget->disk().endsWith(u'%'));
    // The next poll, three seconds on, gives the first CPU share.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget->cpu().isEmpty(); }, 60000));
    // The value depends on how busy the machine is, so only its range can be checked.
    EXPECT_GE(widget->cpu().first(), 0.0);
    EXPECT_LE(widget->cpu().first(), 1.0);
}

// What ssh or the remote host says reaches the status line without escapes or bidi overrides.
TEST(SSHStatsWidget, RemoteTextShowsWithoutEscapesOrOverrides)
{
    Offline o;
    o.widget.setContext(slot(false, QStringLiteral("web2")));
    // Gathers the text of the labels that would be visible with the widget shown. Line breaks
    // become spaces so that a phrase wrapped by the status line can still be found.
    auto shown = [&] {
        QStringList texts;
        for (const QLabel* label : o.widget.findChildren<QLabel*>())
            if (label->isVisibleTo(&o.widget))
                texts << label->text();
        // The status line breaks its text into lines of its own.
        return texts.join(u'|').replace(u'\n', u' ');
    };
    // The input holds a bidi override, a clear-screen sequence and a window title sequence ended
    // by BEL. Each must go as a whole: with the escape character alone removed, "[2J" would be
    // left in the middle of the text.
    o.widget.present(QStringLiteral(u"\u202Edetcennoc \x1b[2Jtsoh\x1b]0;x\x07 closed"), false);
    EXPECT_TRUE(shown().contains(QStringLiteral("detcennoc tsoh closed"))) << shown().toStdString();
    for (const QChar c : shown())
        EXPECT_FALSE(c == u'\x1b' || c == QChar(0x202E) || c == QChar(0x2066) || c == u'\x07') << int(c.unicode());
}

TEST_F(SSHStatsLive, ReachesTheSessionsHostAsTheTabsSshDid)
{
    // As `ssh -p PORT -i KEY peer` in the tab reported it.
    const SSH::Options reach{QString::number(peer.port()), peer.path(QStringLiteral("user_key")), QString()};
    // Set before the context turns the widget on, so the first poll already uses these options.
    // With no pinned host there is nothing else to poll.
    session.setSshHost(QStringLiteral("peer"), reach);
    widget->setContext(slot(true, QString()));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->status().kind == SSHStatsModel::Status::Kind::ok; }, 60000))
        << widget->status().text.toStdString();
    EXPECT_EQ(peer.lastArgs(), SSH::args(QStringLiteral("peer"), peer.home(), reach) << SSHStatsWidget::cmd);
}

TEST_F(SSHStatsLive, ClosingAndReopeningTheDrawerStartsAfresh)
{
    session.setSshHost(QStringLiteral("peer"));
    widget->setContext(slot(true, QString()));
    // A CPU share needs two good readings, so the series is well under way before the drawer
    // closes.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget->cpu().isEmpty(); }, 60000))
        << widget->status().text.toStdString();
    // Closed: the poll stops and the figures stay.
    widget->hide();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !widget->poller().isRunning(); }));
    EXPECT_FALSE(widget->cpu().isEmpty());
    // Opened again: a new series from empty graphs.
    widget->show();
    // Shown again without a new context: becoming visible is enough to restart the poller.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->poller().isRunning(); }));
    EXPECT_TRUE(widget->cpu().isEmpty());
    EXPECT_TRUE(widget->mem().isEmpty());
    EXPECT_EQ(widget->status(), SSHStatsModel::Status::connecting(QStringLiteral("Connecting to peer…")));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->status().kind == SSHStatsModel::Status::Kind::ok; }, 60000))
        << widget->status().text.toStdString();
    // Exactly one point: the first reading after reopening, with nothing left from the earlier
    // series.
    EXPECT_EQ(widget->mem().size(), 1);
}
