#include "ui/network/LogTailWidget.h"

#include "core/network/SSHStream.h"
#include "core/shell/SessionContext.h"
#include "ui/ambient/TailLines.h"
#include "ui/drawer/NeedsHost.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/shell/Poller.h"
#include "ui/theme/ChromeStyle.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <limits>

LogTailWidget::LogTailWidget(const CyberTheme& theme, QWidget* parent)
    : LogTailWidget(theme, SSH::Client::system(), parent)
{
}

LogTailWidget::LogTailWidget(const CyberTheme& theme, SSH::Client client, QWidget* parent)
    : CyberWidget(theme, parent), m_client(client), m_stream(new SSHStream(client, this)), m_poller(new Poller(this)),
      m_pages(new QStackedLayout(this)), m_tailPage(new QWidget(this)), m_header(new QLabel(m_tailPage)),
      m_tail(new TailLines({}, {}, rowHeight, m_tailPage))
{
    auto* column = new QVBoxLayout(m_tailPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setFont(WidgetFonts::small());
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(m_header);
    column->addWidget(m_tail, 1);
    // Each row's colour comes from the line on that row: the same newest lines TailLines shows.
    m_tail->setColor([this](int row, int rows) {
        const QStringList shown = TailLines::visible(m_stream->lines(), rows);
        return color(row < shown.size() ? shown[row] : QString());
    });
    m_pages->addWidget(m_tailPage);

    connect(m_stream, &SSHStream::linesChanged, this, [this] { m_tail->setLines(m_stream->lines()); });
    connect(m_stream, &SSHStream::statusChanged, this, &LogTailWidget::refresh);
    // The tail runs for as long as the cycle does: a pause, a hidden window or a new host or file ends it.
    connect(m_poller, &Poller::runningChanged, this, [this](bool running) {
        if (!running)
            m_stream->stop();
    });
    sessionChanged();
}

LogTailWidget::~LogTailWidget()
{
    m_stream->stop();
}

QString LogTailWidget::command(const QString& path)
{
    return QStringLiteral("tail -n 40 -F -- ") + shellQuote(path);
}

QColor LogTailWidget::color(const QString& line) const
{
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
    disconnect(m_sessionWatch);
    m_sessionWatch = connect(&session(), &SessionContext::sshHostChanged, this, &LogTailWidget::sync);
    sync();
}

void LogTailWidget::themeChanged()
{
    delete m_needsHost; // rebuilt in the new colours
    m_needsHost = nullptr;
    refresh();
    m_tail->update();
}

void LogTailWidget::sync()
{
    const QString pinned = value(context().widgetConfig, QStringLiteral("host"), {});
    m_host = !pinned.isEmpty() ? pinned : session().sshHost().value_or(QString());
    m_path = value(context().widgetConfig, QStringLiteral("path"), defaultPath);
    // One start per cycle: a period no timer holds runs the action once.
    m_poller->poll(std::numeric_limits<double>::infinity(), context().widgetsActive && !m_host.isEmpty(),
                   m_host + u'|' + m_path, [this] { m_stream->start(m_host, command(m_path)); });
    refresh();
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
    m_header->setText(headerText());
    ChromeStyle::setTextColor(m_header, theme().secondaryColor());
}

QString LogTailWidget::headerText() const
{
    return m_host + u':' + m_path + QStringLiteral(" — ") + m_stream->status();
}

bool LogTailWidget::showsNeedsHost() const
{
    return m_needsHost && m_pages->currentWidget() == m_needsHost;
}
