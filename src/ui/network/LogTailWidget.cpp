/*
 * Follows a remote log file through an ssh stream and shows its newest lines under a header with
 * the place and the status. sync() settles host, path and ssh options from the slot's settings and
 * the session, then hands them to the poller, whose action starts the stream. The stream's signals
 * fill the tail and, when the remote side goes away, arm a retry timer that leads to restart().
 * When the poller stops running, the stream and any waiting retry stop too. refresh() picks the
 * page to show: the tail, or the host chooser while no host is known.
 */
#include "ui/network/LogTailWidget.h"

#include "core/network/NetworkWidgetRules.h"
#include "core/network/SSHStatsModel.h"
#include "core/network/SSHStream.h"
#include "core/shell/SessionContext.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/PlainToolTip.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/NeedsHost.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/TailLines.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <limits>

LogTailWidget::LogTailWidget(const CyberTheme& theme, QWidget* parent)
    : LogTailWidget(theme, SSH::Client::system(), parent)
{
}

// Members are initialised in the order the class declares them, so m_tailPage must stay declared
// ahead of the three widgets that take it as their parent.
LogTailWidget::LogTailWidget(const CyberTheme& theme, SSH::Client client, QWidget* parent)
    : CyberWidget(theme, parent), m_client(client), m_stream(new SSHStream(client, this)), m_poller(new Poller(this)),
      m_retry(this), m_pages(new QStackedLayout(this)), m_tailPage(new QWidget(this)),
      m_where(new ElidedLine(Qt::ElideMiddle, WidgetFonts::small(), m_tailPage)), m_status(new QLabel(m_tailPage)),
      m_tail(new TailLines({}, {}, rowHeight, m_tailPage))
{
    auto* column = new QVBoxLayout(m_tailPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The status has a line of its own, wrapped rather than cut, so a long host or path never hides it.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(WidgetFonts::small());
    m_status->setWordWrap(true);
    // With its width hint ignored, a long status wraps within the panel instead of widening it.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    column->addWidget(m_where);
    column->addWidget(m_status);
    column->addWidget(m_tail, 1);
    // Each row's colour comes from the line on that row: the same newest lines TailLines shows.
    m_tail->setColor([this](int row, int rows) {
        const QStringList shown = TailLines::visible(m_tail->lines(), rows);
        return color(row < shown.size() ? shown[row] : QString());
    });
    m_pages->addWidget(m_tailPage);

    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &LogTailWidget::restart);
    // The header is refreshed with the lines, because statusText() depends on the newest one.
    connect(m_stream, &SSHStream::linesChanged, this, [this] {
        m_tail->setLines(shownLines());
        refresh();
    });
    connect(m_stream, &SSHStream::statusChanged, this, &LogTailWidget::streamStatusChanged);
    // The tail runs for as long as the cycle does: a pause, a hidden window or a new host or file ends it.
    connect(m_poller, &Poller::runningChanged, this, [this](bool running) {
        if (running)
            return;
        // The timer is stopped before refresh(), since statusText() names a retry for as long as
        // it is active.
        m_retry.stop();
        m_retries = 0;
        m_stream->stop();
        refresh();
    });
    // Comes last, as it can start the poll and refreshes widgets that the lines above set up.
    sessionChanged();
}

LogTailWidget::~LogTailWidget()
{
    // The stream is a child object, which Qt would delete only after this class's own members are
    // gone. Stopping it here lets its signals still find the retry timer and the texts they use.
    m_stream->stop();
}

QString LogTailWidget::command(const QString& path)
{
    // The "--" keeps a path that begins with a dash from being read as an option, and the quoting
    // keeps blanks and shell characters literal. -F follows the name rather than the open file, so
    // the tail survives log rotation.
    return QStringLiteral("tail -n 40 -F -- ") + shellQuote(path);
}

bool LogTailWidget::isMissingFileLine(const QString& line)
{
    // The path stands between the two fixed parts, so both ends are tested. Only tail's English
    // wording matches; the same complaint in another language counts as an ordinary line.
    return line.startsWith(QLatin1String("tail: cannot open ")) &&
           line.endsWith(QLatin1String(": No such file or directory"));
}

QStringList LogTailWidget::shownLines() const
{
    QStringList out = m_stream->lines();
    // Filters a copy. The stream's own list keeps the complaint, which statusText() looks for.
    out.removeIf(isMissingFileLine);
    return out;
}

QColor LogTailWidget::color(const QString& line) const
{
    // Words match in any case and inside longer ones, so "errors" and "Critical" count. The alert
    // words are tried first: "WARN: error rate high" gets the alert colour.
    const QString upper = line.toUpper();
    const auto has = [&upper](const char* word) { return upper.contains(QLatin1String(word)); };
    if (has("ERROR") || has("FATAL") || has("CRIT") || has("PANIC"))
        return theme().alertColor();
    if (has("WARN"))
        return theme().warningColor();
    return CyberTheme::color(theme().fg, 0.8);
}

void LogTailWidget::sessionChanged()
{
    // Drops the link to the former session first, so that a host change there no longer reaches
    // this widget.
    disconnect(m_sessionWatch);
    m_sessionWatch = connect(&session(), &SessionContext::sshHostChanged, this, &LogTailWidget::sync);
    sync();
}

void LogTailWidget::themeChanged()
{
    // The pointer must be null before refresh(), which asks showsNeedsHost() and builds a new page
    // only if no host is set.
    delete m_needsHost; // rebuilt in the new colours
    m_needsHost = nullptr;
    refresh();
    m_tail->update();
}

void LogTailWidget::sync()
{
    const QString pinned = value(context().widgetConfig, QStringLiteral("host"), {});
    m_host = !pinned.isEmpty() ? pinned : session().sshHost().value_or(QString());
    // The session's options describe the way to its own host, so a pinned host goes without them.
    m_options = pinned.isEmpty() ? session().sshOptions() : SSH::Options{};
    m_path = value(context().widgetConfig, QStringLiteral("path"), defaultPath);
    // The options become part of the poll's identity, so reaching the same host another way counts
    // as a new tail. Without options the identity reads like "web1|/var/log/syslog".
    const QString reach = m_options.isEmpty() ? QString() : u'|' + m_options.args().join(u' ');
    // One start per cycle: a period no timer holds runs the action once.
    m_poller->poll(std::numeric_limits<double>::infinity(), context().widgetsActive && !m_host.isEmpty(),
                   m_host + u'|' + m_path + reach, [this] {
                       m_retry.stop();
                       m_retries = 0;
                       m_runClock.start();
                       m_stream->start(m_host, command(m_path), m_options);
                   });
    refresh();
}

void LogTailWidget::streamStatusChanged()
{
    const QString& status = m_stream->status();
    // Both are needed: the stream has stopped, and its status is one of these two kinds. Any other
    // final status is shown without a retry.
    const bool ended = !m_stream->isRunning() &&
                       (status == QLatin1String("ended") || status.startsWith(QLatin1String("disconnected (")));
    // The remote side went away: start again, backing off as the statistics widget does.
    if (ended && m_poller->isRunning() && !m_retry.isActive()) {
        // A tail that held for the longest wait was a working one: the back-off starts over.
        if (m_runClock.isValid() && m_runClock.elapsed() >= SSHStatsModel::interval(1000) * 1000)
            m_retries = 0;
        // Counted first, so the wait uses the count before it: the first drop gives retry 1 after
        // 3 s, the second in a row retry 2 after 6 s.
        ++m_retries;
        m_retryWait = SSHStatsModel::interval(m_retries - 1);
        m_retry.start(int(m_retryWait * 1000));
    }
    refresh();
}

void LogTailWidget::restart()
{
    if (!m_poller->isRunning())
        return;
    // Unlike the poller's action, this leaves m_retries alone, so the waits keep growing over
    // repeated drops. The clock restarts because the back-off is judged by how long this run
    // lasts.
    m_runClock.start();
    m_stream->start(m_host, command(m_path), m_options);
}

void LogTailWidget::refresh()
{
    if (m_host.isEmpty()) {
        // Built afresh each time it comes up, so it lists the ssh configuration as it is now.
        if (!showsNeedsHost()) {
            delete m_needsHost;
            m_needsHost = new NeedsHost(theme(), SSHConfig::hosts(m_client.home), this);
            m_pages->addWidget(m_needsHost);
            m_pages->setCurrentWidget(m_needsHost);
        }
        return;
    }
    m_pages->setCurrentWidget(m_tailPage);
    m_where->setText(m_host + u':' + m_path);
    m_where->setColor(theme().secondaryColor());
    m_status->setText(statusText());
    m_status->setToolTip(plainToolTip(headerText()));
    ChromeStyle::setTextColor(m_status, theme().secondaryColor());
}

QString LogTailWidget::statusText() const
{
    const QStringList& lines = m_stream->lines();
    // Holds only while the complaint is the newest line; once tail writes anything else, the
    // stream's status returns.
    if (!lines.isEmpty() && isMissingFileLine(lines.last()))
        return QStringLiteral("no ") + m_path + QStringLiteral(" on ") + m_host + QStringLiteral(" — set a log path");
    QString text = m_stream->status();
    // The wait is the full length of the pause, not a countdown: " · retry 2 in 6 s" stays
    // unchanged until the timer fires.
    if (m_retry.isActive())
        text += QStringLiteral(" · retry %1 in %2 s").arg(m_retries).arg(m_retryWait);
    return text;
}

QString LogTailWidget::headerText() const
{
    return m_host + u':' + m_path + QStringLiteral(" — ") + statusText();
}

bool LogTailWidget::showsNeedsHost() const
{
    // Both tests count, since a page built earlier may still exist behind the tail page.
    return m_needsHost && m_pages->currentWidget() == m_needsHost;
}

WidgetKindRow LogTailWidget::kindRow()
{
    return widgetKindRow<LogTailWidget>({.id = "logtail",
                                         .title = "LOG TAIL",
                                         .category = WidgetCategory::useful,
                                         .symbol = "text.alignleft",
                                         .blurb = "Remote tail -F with error highlighting"},
                                        NetworkWidgetRules::logtail());
}
