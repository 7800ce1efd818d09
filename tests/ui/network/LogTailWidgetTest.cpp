// The log tail widget: its host and file, its colours, and tail -F over a private sshd.
#include "ui/network/LogTailWidget.h"

#include "../drawer/DrawerUiSupport.h"
#include "core/network/SSHStream.h"
#include "core/shell/SessionContext.h"
#include "support/AllWidgetKinds.h"
#include "support/SshPeer.h"
#include "ui/widgetkit/NeedsHost.h"
#include "ui/widgetkit/TailLines.h"

#include <QFile>
#include <QLabel>
#include <QPainter>

namespace {

// An empty host or path leaves its key out of the config instead of storing an empty string, so
// the widget sees a setting that was not made.
WidgetContext slot(bool active, const QString& host, const QString& path = {})
{
    WidgetContext c;
    c.widgetsActive = active;
    if (!host.isEmpty())
        c.widgetConfig.insert(QStringLiteral("host"), host);
    if (!path.isEmpty())
        c.widgetConfig.insert(QStringLiteral("path"), path);
    return c;
}

} // namespace

TEST(LogTailWidget, IsTheViewOfLogtail)
{
    // The temporary view lives until the end of the full expression, so the raw pointer is still
    // valid during the cast.
    EXPECT_TRUE(dynamic_cast<LogTailWidget*>(DrawerViews::view(WidgetKind(u"logtail"), DrawerUi::theme()).get()));
}

TEST(LogTailWidget, PrefersThePinnedHostThenTheTabsSession)
{
    QTemporaryDir home;
    SessionContext session;
    // With /bin/false as the ssh program no connection can come about, and the temporary home
    // keeps the user's own ssh config out of the result.
    LogTailWidget widget(DrawerUi::theme(), SSH::Client{QStringLiteral("/bin/false"), home.path()});
    widget.setSession(&session);
    // The pinned host is trimmed to web2, and a path of blanks counts as none, which gives the
    // default /var/log/syslog.
    widget.setContext(slot(false, QStringLiteral(" web2 "), QStringLiteral("  ")));
    session.setSshHost(QStringLiteral("db1"));
    EXPECT_EQ(widget.host(), QStringLiteral("web2"));
    EXPECT_EQ(widget.path(), QStringLiteral("/var/log/syslog"));
    EXPECT_EQ(widget.headerText(), QStringLiteral("web2:/var/log/syslog — idle"));
    // Without a pinned host the widget falls back to db1, which the session was given while web2
    // still took precedence.
    widget.setContext(slot(false, QString()));
    EXPECT_EQ(widget.host(), QStringLiteral("db1"));
    QDir(home.path()).mkpath(QStringLiteral(".ssh"));
    QFile config(home.filePath(QStringLiteral(".ssh/config")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Two Host lines name four hosts, but the hint checked below lists just the first three: a, b,
    // c.
    config.write("Host a b\nHost c d\n");
    config.close();
    // The config has to be on disk before this call takes the last host away, because the hint
    // then offers names from it.
    session.setSshHost(std::nullopt);
    EXPECT_TRUE(widget.showsNeedsHost());
    EXPECT_EQ(widget.needsHost()->lines().value(1), QStringLiteral("Click the ⚙ gear to pick one (a, b, c)."));
    EXPECT_FALSE(widget.stream().isRunning());
}

TEST(LogTailWidget, QuotesThePathAsOneWord)
{
    // A quote inside the path closes the quoted word, adds an escaped quote and opens the word
    // again. The -- stops a path such as -x from being read as an option, and the single quotes
    // keep the remote shell from running $(...).
    EXPECT_EQ(LogTailWidget::command(QStringLiteral("/var/log/it's.log")),
              QStringLiteral("tail -n 40 -F -- '/var/log/it'\\''s.log'"));
    EXPECT_EQ(LogTailWidget::command(QStringLiteral("-x $(rm -rf ~)")),
              QStringLiteral("tail -n 40 -F -- '-x $(rm -rf ~)'"));
}

TEST(LogTailWidget, ColoursLinesBySeverity)
{
    const CyberTheme t = DrawerUi::theme();
    LogTailWidget widget(t);
    const QColor faded = CyberTheme::color(t.fg, 0.8);
    // Case does not matter, and an error word wins over a warning word even when the warning comes
    // first: "warn then error" is alert. A line without a known word, the empty one included, gets
    // the faded text colour.
    const std::pair<QString, QColor> cases[] = {
        {"kernel: ERROR x", t.alertColor()},
        {"disk warning", t.warningColor()},
        {"[crit] y", t.alertColor()},
        {"panic!", t.alertColor()},
        {"ok", faded},
        {"warn then error", t.alertColor()},
        {"Fatal: no", t.alertColor()},
        {"", faded},
    };
    for (const auto& [line, colour] : cases)
        EXPECT_EQ(widget.color(line), colour) << line.toStdString();
}

namespace {

// Members are destroyed in reverse order, so the widget goes first, while the session it points to
// and the sshd it talks to still exist.
struct LogTailLive : ::testing::Test {
    SshPeer peer;
    SessionContext session;
    std::unique_ptr<LogTailWidget> widget;

    void SetUp() override
    {
        const QString error = peer.start();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // the unset widget pointer.
        ASSERT_TRUE(error.isEmpty()) << "the test's sshd could not start: " << error.toStdString();
        widget = std::make_unique<LogTailWidget>(DrawerUi::theme(), SSH::Client{peer.ssh(), peer.home()});
        widget->setSession(&session);
        widget->resize(340, 200);
        // The widget must be visible, since a hidden one ends its tail.
        widget->show();
    }

    // Appending makes the file grow under a running tail instead of being replaced. The file
    // object closes on return, which flushes the text so that tail can see it.
    void write(const QString& name, const QByteArray& text)
    {
        QFile file(peer.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(text);
    }

    bool waitFor(const std::function<bool()>& done) { return TestLoop::waitUntil(done, 60000); }
};

} // namespace

TEST_F(LogTailLive, FollowsTheFileAndColoursItsLines)
{
    write(QStringLiteral("app.log"), "boot ok\n");
    const QString path = peer.path(QStringLiteral("app.log"));
    // The slot below pins no host, so the tail has to take peer from the session.
    session.setSshHost(QStringLiteral("peer"));
    widget->setContext(slot(true, QString(), path));
    ASSERT_TRUE(waitFor([&] { return widget->stream().isRunning(); }));
    EXPECT_EQ(widget->headerText(), QStringLiteral("peer:") + path + QStringLiteral(" — streaming peer"));
    // The line was written before the tail began; it shows up because tail -n 40 first prints the
    // end of the existing file.
    ASSERT_TRUE(waitFor([&] { return widget->stream().lines() == QStringList{"boot ok"}; }));
    write(QStringLiteral("app.log"), "kernel: ERROR x\ndisk warning\n");
    ASSERT_TRUE(waitFor([&] { return widget->stream().lines().size() == 3; }));
    EXPECT_EQ(widget->tail()->lines(), (QStringList{"boot ok", "kernel: ERROR x", "disk warning"}));

    // The rows as drawn: each in the colour of its own line.
    const CyberTheme t = DrawerUi::theme();
    // Three rows of 14 pixels leave room for exactly the three lines, so none is cut off by
    // visible().
    QImage image(300, 3 * 14, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QList<QColor> drawn;
    // The callback looks its line up by row index among the visible lines and records that colour,
    // which ties the row numbers passed in to the order of the lines.
    TailLines::paintRows(painter, QRectF(image.rect()), widget->tail()->lines(), 14,
                         [&](int row, int rows, const QString& text) {
                             drawn << widget->color(TailLines::visible(widget->stream().lines(), rows)[row]);
                             return widget->color(text);
                         });
    painter.end();
    EXPECT_EQ(drawn, (QList<QColor>{CyberTheme::color(t.fg, 0.8), t.alertColor(), t.warningColor()}));

    // Paused: the tail stops, the lines stay.
    widget->setContext(slot(false, QString(), path));
    // Read without waiting: the tail must already have stopped when setContext returns.
    EXPECT_FALSE(widget->stream().isRunning());
    EXPECT_EQ(widget->stream().lines().size(), 3);
    // Another file: the old tail's lines never show under the new header.
    write(QStringLiteral("other.log"), "other one\n");
    const QString other = peer.path(QStringLiteral("other.log"));
    widget->setContext(slot(true, QString(), other));
    // The new tail may not be up yet, so either state is fine; what must not occur is a running
    // stream that still holds "boot ok".
    EXPECT_TRUE(widget->stream().lines().isEmpty() || !widget->stream().isRunning());
    ASSERT_TRUE(waitFor([&] { return !widget->stream().lines().isEmpty(); }));
    // Leaves late output of the old tail time to arrive, so that the exact comparison below would
    // catch it.
    TestLoop::spin(300);
    EXPECT_EQ(widget->stream().lines(), QStringList{"other one"});
    EXPECT_EQ(widget->headerText(), QStringLiteral("peer:") + other + QStringLiteral(" — streaming peer"));

    // A hidden window ends the tail too; showing it again starts afresh.
    widget->hide();
    ASSERT_TRUE(waitFor([&] { return !widget->stream().isRunning(); }));
    EXPECT_EQ(widget->stream().lines(), QStringList{"other one"});
    widget->show();
    ASSERT_TRUE(waitFor([&] { return widget->stream().isRunning(); }));
}

TEST_F(LogTailLive, ComesBackWhenTheHostDoesBackingOffMeanwhile)
{
    write(QStringLiteral("app.log"), "first\n");
    const QString path = peer.path(QStringLiteral("app.log"));
    widget->setContext(slot(true, QStringLiteral("peer"), path));
    ASSERT_TRUE(waitFor([&] { return widget->stream().lines() == QStringList{"first"}; }));

    // The session drops: the tail starts again after 3 s, then after 6 s, saying so.
    peer.stop();
    ASSERT_TRUE(waitFor([&] { return widget->retryPending(); }));
    EXPECT_EQ(widget->retries(), 1);
    EXPECT_EQ(widget->retryWait(), 3);
    // The reason in the brackets comes from the dropped connection and may vary, so only the text
    // around it is compared.
    EXPECT_TRUE(widget->statusText().startsWith(QStringLiteral("disconnected (")))
        << widget->statusText().toStdString();
    EXPECT_TRUE(widget->statusText().endsWith(QStringLiteral(") · retry 1 in 3 s")))
        << widget->statusText().toStdString();
    EXPECT_EQ(widget->statusLine()->text(), widget->statusText());
    // Both conditions are needed: the count shows that the second failure has happened, and the
    // pending flag that its wait is still running, so retryWait() belongs to it.
    ASSERT_TRUE(waitFor([&] { return widget->retries() == 2 && widget->retryPending(); }));
    EXPECT_EQ(widget->retryWait(), 6);
    EXPECT_TRUE(widget->statusText().endsWith(QStringLiteral(") · retry 2 in 6 s")))
        << widget->statusText().toStdString();

    // The host accepts logins again: the tail is back, without the drawer being touched.
    write(QStringLiteral("app.log"), "second\n");
    const QString error = peer.resume();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(waitFor([&] {
        return widget->stream().lines() == (QStringList{"first", "second"});
    })) << widget->stream().lines().join(u'|').toStdString();
    EXPECT_EQ(widget->statusText(), QStringLiteral("streaming peer"));
    EXPECT_TRUE(widget->stream().isRunning());

    // A pause ends the tail and any pending restart.
    peer.stop();
    ASSERT_TRUE(waitFor([&] { return widget->retryPending(); }));
    // Pausing during the wait is the case that matters here: there is no stream to stop, only a
    // planned restart to cancel.
    widget->setContext(slot(false, QStringLiteral("peer"), path));
    EXPECT_FALSE(widget->retryPending());
    EXPECT_FALSE(widget->stream().isRunning());
}

TEST_F(LogTailLive, AMissingFileIsNamedPlainly)
{
    // The path is built but no file is created, so tail starts on a name that does not exist.
    const QString path = peer.path(QStringLiteral("later.log"));
    widget->setContext(slot(true, QStringLiteral("peer"), path));
    const QString missing = QStringLiteral("no ") + path + QStringLiteral(" on peer — set a log path");
    ASSERT_TRUE(waitFor([&] { return widget->statusText() == missing; })) << widget->statusText().toStdString();
    EXPECT_EQ(widget->statusLine()->text(), missing);
    EXPECT_TRUE(widget->tail()->lines().isEmpty()); // not tail's own complaint
    // A missing file is not a lost connection: the tail goes on running behind the message, and no
    // restart is needed to pick the file up later.
    EXPECT_TRUE(widget->stream().isRunning());

    // tail -F keeps watching: once the file is there its lines show and the message goes.
    write(QStringLiteral("later.log"), "hello\n");
    ASSERT_TRUE(waitFor([&] { return widget->tail()->lines().contains(QStringLiteral("hello")); }));
    EXPECT_EQ(widget->statusText(), QStringLiteral("streaming peer"));
}
