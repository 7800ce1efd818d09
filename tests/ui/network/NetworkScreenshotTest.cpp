// Reviewed pictures of the SSH statistics and log tail widgets, each with a live host: the private sshd
// runs every command in a fixed folder, and answers the statistics command with fixed figures, so the
// pictures repeat from run to run.
#include "../drawer/DrawerUiSupport.h"
#include "../theme/Screenshot.h"
#include "core/network/SSHStream.h"
#include "core/shell/SessionContext.h"
#include "support/SshPeer.h"
#include "ui/network/LogTailWidget.h"
#include "ui/network/SSHStatsWidget.h"

#include <QFile>
#include <QVBoxLayout>

namespace {

// A frame in the slot's card colour holding `widget` with the slot's inner margin.
QWidget* framed(CyberWidget* widget, QSize size)
{
    auto* frame = new QWidget;
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    // The Window role is the one Qt fills a widget's background with.
    palette.setColor(QPalette::Window, widget->theme().cardColor());
    frame->setPalette(palette);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(10, 10, 10, 10);
    // The layout makes the frame the widget's parent, so the caller owns just the returned frame,
    // and deleting it deletes the widget too.
    layout->addWidget(widget);
    frame->resize(size);
    return frame;
}

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // The owner's execute bit lets sshd run the serve script; the log file written through this
    // helper gets it as well, without effect.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The order matters: defaults takes its path from dir, so dir must be declared, and thus built,
// before it.
struct NetworkScreenshot : ::testing::Test {
    SshPeer peer;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    SessionContext session;

    void SetUp() override
    {
        const QString remote = peer.path(QStringLiteral("remote"));
        // The script changes into the remote folder so that relative paths resolve there. A
        // command containing the statistics marker gets the fixed figures, after a greeting line
        // that the reader has to skip; any other command runs unchanged through sh. The doubled
        // backslashes leave \n for printf to expand, and %% prints one percent sign.
        write(remote + QStringLiteral("/serve"),
              "#!/bin/sh\ncd '" + remote.toUtf8() +
                  "' || exit 1\n"
                  "case \"$SSH_ORIGINAL_COMMAND\" in\n"
                  "*__QUORTERM_STATS__*) printf 'Welcome to db1\\n__QUORTERM_STATS__\\ncpu 1000 0 1000 8000 0\\n"
                  "15892 6120\\n0.42 0.31 0.25\\n63%%\\n' ;;\n"
                  "*) exec /bin/sh -c \"$SSH_ORIGINAL_COMMAND\" ;;\nesac\n");
        // With ForceCommand sshd runs the script whatever the client asks for, and hands over the
        // requested command in SSH_ORIGINAL_COMMAND.
        const QString error = peer.start("ForceCommand " + remote.toUtf8() + "/serve\n");
        ASSERT_TRUE(error.isEmpty()) << "the test's sshd could not start: " << error.toStdString();
    }
};

// Builds an answer with the same order of lines as the serve script: marker, cpu, memory, load,
// disk. All busy time goes into the first cpu field and the rest into the fourth, idle, so the
// fields add up to total.
QString sample(int busy, int total, int usedMiB, const QString& load, const QString& disk)
{
    return SSHStatsModel::marker + QStringLiteral("\ncpu %1 0 0 %2 0\n15892 %3\n%4\n%5\n")
                                       .arg(busy)
                                       .arg(total - busy)
                                       .arg(usedMiB)
                                       .arg(load, disk);
}

} // namespace

TEST_F(NetworkScreenshot, SSHStats)
{
    // Created without an owner, because the frame takes it over below.
    auto* widget = new SSHStatsWidget(DrawerUi::theme(), SSH::Client{peer.ssh(), peer.home()}, defaults);
    widget->setSession(&session);
    std::unique_ptr<QWidget> frame(framed(widget, QSize(340, 190)));
    frame->show();
    WidgetContext context;
    context.widgetConfig.insert(QStringLiteral("host"), QStringLiteral("db1"));
    widget->setContext(context);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->status().kind == SSHStatsModel::Status::Kind::ok; }, 60000))
        << widget->status().text.toStdString();
    // Paused, so no later poll moves the figures; then a fixed history of readings after the live one.
    context.widgetsActive = false;
    widget->setContext(context);
    // Continues from the live answer, whose cpu fields 1000 0 1000 8000 0 add up to 10000, of
    // which 2000 are not idle.
    long busy = 2000, total = 10000;
    for (int i = 0; i < 40; ++i) {
        // The counters are running sums, so each round adds to them. For i = 0 the step is 100 and
        // the share 15, giving busy 2015 of 10100; for i = 1 they are 137 and 52, adding 71 busy.
        // The share stays below 85, so busy never grows by more than total, and from i = 31 the
        // extra 25 raises the load at the end of the history.
        const int step = 100 + (i * 37) % 60;
        const int share = 15 + (i * 37) % 45 + (i > 30 ? 25 : 0);
        busy += step * share / 100;
        total += step;
        widget->present(sample(int(busy), int(total), 5600 + (i * 331) % 700 + i * 20, QStringLiteral("0.42 0.31 0.25"),
                               QStringLiteral("63%")),
                        true);
    }
    TestLoop::flush();
    Screenshot::expectMatches(frame->grab().toImage(), QStringLiteral("sshstats"), QStringLiteral("ui-network"));
}

TEST_F(NetworkScreenshot, LogTail)
{
    // Stored below the folder the serve script changes into, so the relative path logs/app.log
    // finds it.
    write(peer.path(QStringLiteral("remote/logs/app.log")),
          "Dec 12 21:03:58 db1 systemd[1]: Started Daily apt download activities.\n"
          "Dec 12 21:04:01 db1 CRON[8812]: (root) CMD (run-parts /etc/cron.hourly)\n"
          "Dec 12 21:04:05 db1 nginx[412]: 10.0.0.7 \"GET /health\" 200\n"
          "Dec 12 21:04:09 db1 kernel: WARNING: CPU: 3 PID: 2210 at mm/slub.c\n"
          "Dec 12 21:04:12 db1 postgres[990]: LOG: checkpoint complete\n"
          "Dec 12 21:04:15 db1 app[2210]: ERROR payment gateway timed out\n"
          "Dec 12 21:04:15 db1 app[2210]: retrying in 5s\n"
          "Dec 12 21:04:20 db1 app[2210]: ok, gateway answered\n");
    auto* widget = new LogTailWidget(DrawerUi::theme(), SSH::Client{peer.ssh(), peer.home()});
    widget->setSession(&session);
    std::unique_ptr<QWidget> frame(framed(widget, QSize(340, 170)));
    frame->show();
    session.setSshHost(QStringLiteral("db1"));
    WidgetContext context;
    context.widgetConfig.insert(QStringLiteral("path"), QStringLiteral("logs/app.log"));
    widget->setContext(context);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->stream().lines().size() == 8; }, 60000));
    // A line that arrives while it runs.
    QFile log(peer.path(QStringLiteral("remote/logs/app.log")));
    // Append mode keeps the eight lines in place, so the running tail reads on from its position
    // and reaches nine.
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("Dec 12 21:04:31 db1 app[2210]: FATAL ledger lock lost\n");
    // Closing flushes the buffered line to disk; without it the tail might have nothing new to
    // read during the wait below.
    log.close();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return widget->stream().lines().size() == 9; }, 60000));
    // Lets pending layout and paint events run, so the picture includes the ninth line.
    TestLoop::flush();
    Screenshot::expectMatches(frame->grab().toImage(), QStringLiteral("logtail"), QStringLiteral("ui-network"));
}
