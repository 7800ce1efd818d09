/*
 * Shows the processor, memory, load and disk figures of one SSH host, or a page of hints when
 * there is no host to ask. sync() picks the host from the session and the widget's own config,
 * then hands the poller a wait, a run condition and a key. Each poll runs one command over SSH,
 * and present() turns its output into series, texts and the next wait, which refresh() puts on
 * show. A series number ties an answer to the host and run it was asked for, so any change that
 * bumps it makes late answers harmless. sync() must run after the pages, labels and graphs are
 * built, since it fills them at once.
 */
#include "ui/network/SSHStatsWidget.h"

#include "core/base/OutsideText.h"
#include "core/network/NetworkWidgetRules.h"
#include "core/shell/SessionContext.h"
#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/Sparkline.h"
#include "ui/widgetkit/WrappedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

// One figure's graph: its label and value over a sparkline, in a thin rounded outline.
class StatGraph : public QWidget {
public:
    explicit StatGraph(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

    // Takes over all that the next paint needs, so paintEvent() works from copies and never
    // reaches back to the theme or the owner.
    void set(const QString& label, const QList<double>& values, const QString& value, const QColor& color,
             const CyberTheme& theme, double scale)
    {
        m_label = label;
        m_values = values;
        m_value = value;
        m_color = color;
        m_fg = theme.fg;
        m_line = theme.lineColor();
        // Of the values passed here only the scale enters sizeHint(), so the layout is asked to
        // measure again for that alone; new figures just repaint.
        if (scale != m_scale) {
            m_scale = scale;
            updateGeometry();
        }
        update();
    }
    const QString& value() const { return m_value; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(WidgetFonts::small());
        // Padding, the text line, a gap of 2, the plot and padding again: with a text height of 14
        // and scale 1 that is 5 + 14 + 2 + 30 + 5 = 56, and 71 at scale 1.5. Only the plot grows
        // with the scale here. The paddings and the gap must match those in paintEvent().
        return {80, int(std::ceil(5 + metrics.height() + 2 + 30 * m_scale + 5))};
    }
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QPainterPath outline;
        // The half-pixel inset puts the centre of the one-pixel pen on pixel centres, so the
        // straight edges stay sharp and inside the widget.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setPen(QPen(m_line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline);

        const QRectF inner = QRectF(rect()).adjusted(5, 5, -5, -5);
        const QFont font = WidgetFonts::small();
        const QFontMetricsF metrics(font);
        const QRectF top(inner.left(), inner.top(), inner.width(), metrics.height());
        p.setFont(font);
        p.setPen(CyberTheme::color(m_fg, 0.7));
        p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, m_label);
        p.setPen(m_color);
        p.drawText(top, Qt::AlignRight | Qt::AlignVCenter, m_value);
        // What is left under the text line: at a height of 56 with a text height of 14, the inner
        // box is 46 high and the plot gets 46 - 14 - 2 = 30, the share sizeHint() reserved for it.
        const QRectF graph(inner.left(), top.bottom() + 2, inner.width(), inner.bottom() - top.bottom() - 2);
        Sparkline::paint(p, graph, m_values, m_color);
    }

private:
    QString m_label;
    QList<double> m_values;
    QString m_value;
    QColor m_color;
    std::uint32_t m_fg = 0;
    QColor m_line;
    double m_scale = 1.0;
};

namespace {

// Plain text keeps host names and remote output from being read as markup. A label that doesn't
// wrap ignores its own text width, so a long line can't force the panel wider; callers that need
// the text whole set another policy afterwards.
QLabel* label(QWidget* parent, const QFont& font, bool wrap = false)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setWordWrap(wrap);
    if (!wrap)
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return l;
}

} // namespace

// Passes a null store on, which is why present() checks defaults() before reading from it.
SSHStatsWidget::SSHStatsWidget(const CyberTheme& theme, QWidget* parent)
    : SSHStatsWidget(theme, SSH::Client::system(), nullptr, parent)
{
}

SSHStatsWidget::SSHStatsWidget(const CyberTheme& theme, SSH::Client client, Defaults& defaults, QWidget* parent)
    : SSHStatsWidget(theme, std::move(client), &defaults, parent)
{
}

SSHStatsWidget::SSHStatsWidget(const CyberTheme& theme, SSH::Client client, Defaults* defaults, QWidget* parent)
    : CyberWidget(theme, defaults, parent), m_client(std::move(client)), m_poller(new Poller(this)),
      m_pages(new QStackedLayout(this)), m_noHostPage(new QWidget(this)), m_hostPage(new QWidget(this))
{
    auto* noHost = new QVBoxLayout(m_noHostPage);
    noHost->setContentsMargins(0, 0, 0, 0);
    noHost->setSpacing(4);
    for (const QFont& font : {WidgetFonts::mono(), WidgetFonts::small(), WidgetFonts::small()}) {
        m_noHostLines << label(m_noHostPage, font, true);
        noHost->addWidget(m_noHostLines.last());
    }
    noHost->addStretch(1);

    auto* column = new QVBoxLayout(m_hostPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    // The host gives way first: a long name ends in "…" and the source and load stay whole.
    m_header = new ElidedLine(Qt::ElideRight, WidgetFonts::mono(), m_hostPage);
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_source = label(m_hostPage, WidgetFonts::small());
    m_source->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_loadLabel = label(m_hostPage, WidgetFonts::small());
    m_loadLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    header->addWidget(m_header);
    header->addWidget(m_source);
    header->addStretch(1);
    header->addWidget(m_loadLabel);
    column->addLayout(header);
    // Three lines at most, broken by showStatus(): the label is as high as the lines it holds, so none
    // is cut at the bottom; a longer message ends in "…" with the whole of it as the tooltip.
    m_statusLine = label(m_hostPage, WidgetFonts::small());
    m_statusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_statusLine);
    auto* graphs = new QHBoxLayout;
    graphs->setSpacing(6);
    m_cpuGraph = new StatGraph(m_hostPage);
    m_memGraph = new StatGraph(m_hostPage);
    graphs->addWidget(m_cpuGraph);
    graphs->addWidget(m_memGraph);
    column->addLayout(graphs);
    m_diskLabel = label(m_hostPage, WidgetFonts::small());
    column->addWidget(m_diskLabel);
    column->addStretch(1);

    m_pages->addWidget(m_noHostPage);
    m_pages->addWidget(m_hostPage);
    // A series lives as long as its cycle: shown again (the drawer reopened) after a stop, the graphs
    // start from empty rather than join old figures to new ones.
    connect(m_poller, &Poller::runningChanged, this, [this](bool running) {
        if (!running || m_host.host.isEmpty())
            return;
        ++m_series;
        reset();
        refresh();
    });
    // Last on purpose: it fills the labels built above, and the poller's signal is already
    // connected when polling is first asked for.
    sessionChanged();
}

void SSHStatsWidget::sessionChanged()
{
    // Without this a former session would go on triggering sync() after the widget moved to
    // another one. On the first call there is no connection yet and nothing happens.
    disconnect(m_sessionWatch);
    m_sessionWatch = connect(&session(), &SessionContext::sshHostChanged, this, &SSHStatsWidget::sync);
    sync();
}

// Brings host, options, series and poller in line with the session and the config. It may be
// called at any time: when neither the activity nor the poll key has changed, the figures
// collected so far stay.
void SSHStatsWidget::sync()
{
    const QString pinned = value(context().widgetConfig, QStringLiteral("host"), {});
    m_host = SSHStatsModel::host(session().sshHost(), pinned);
    // Set only when a host was pinned but none came out usable. With nothing pinned it is empty as
    // well, and two empty names are what refresh() takes as "no host".
    m_invalidHost = m_host.host.isEmpty() ? pinned : QString();
    // Options belong to the session's own connection; a pinned host gets none, so the session's
    // port or jump host is not applied to another machine.
    m_options = m_host.source == SSHStatsModel::Source::session ? session().sshOptions() : SSH::Options{};
    const bool active = context().widgetsActive;
    // Activity is part of the identity: host "box" with the arguments "-p 2222" gives "true|box|-p
    // 2222", and switching the widgets off changes it to "false|…", which starts a new series too.
    const QString identity = QString::fromLatin1(active ? "true|" : "false|") + pollKey();
    if (identity != m_identity) {
        m_identity = identity;
        // Every answer of the series before this one is dropped.
        ++m_series;
        // When the widget goes inactive the last figures are kept on show; they are emptied only
        // when a new series is really about to run.
        if (active && !m_host.host.isEmpty())
            reset();
    }
    rebuildNoHost();
    refresh();
    const bool runs = !m_host.host.isEmpty();
    m_poller->poll(m_wait, active && runs, pollKey(), [this](Poller::Done done) { poll(std::move(done)); });
}

QString SSHStatsWidget::pollKey() const
{
    // Another port or jump host reaches another machine: a new series.
    return m_options.isEmpty() ? m_host.host : m_host.host + u'|' + m_options.args().join(u' ');
}

void SSHStatsWidget::reset()
{
    m_cpu.clear();
    m_mem.clear();
    // The processor share is worked out between two samples, so the counters of an earlier series
    // must not serve as the starting point of this one.
    m_prevCPU.reset();
    m_load.clear();
    m_disk.clear();
    m_memText.clear();
    m_status = SSHStatsModel::Status::connecting(QStringLiteral("Connecting to ") + m_host.host + QStringLiteral("…"));
    m_failures = 0;
    m_wait = SSHStatsModel::interval(0);
}

void SSHStatsWidget::poll(std::function<void()> done)
{
    // Copied into the callback, so the answer is compared with the series current at its arrival,
    // not the one at its start.
    const quint64 series = m_series;
    SSH::run(m_client, m_host.host, m_options, cmd, timeout, this, [this, series, done](const Run::Result& result) {
        if (series == m_series) {
            present(result.out, result.ok);
            // present() has just set m_wait from the outcome, so the poller is given the new wait
            // before done() reports the end of this cycle.
            const bool runs = !m_host.host.isEmpty();
            m_poller->poll(m_wait, context().widgetsActive && runs, pollKey(),
                           [this](Poller::Done next) { poll(std::move(next)); });
        }
        // Called for a dropped answer as well; otherwise the poller would never hear that this
        // cycle ended.
        done();
    });
}

void SSHStatsWidget::present(const QString& output, bool ok)
{
    using namespace SSHStatsModel;
    const QString host = m_host.host;
    const Result result = parse(output, ok, host);
    if (const auto* error = std::get_if<StatsError>(&result)) {
        // A failure replaces the status and the wait but leaves the series, texts and last
        // counters alone, so the graphs keep their points and the next good sample is compared
        // with the last good one.
        ++m_failures;
        m_status = Status::problem(message(*error, host, defaults() && defaults()->boolValue(shareLoginKey)));
        m_wait = interval(m_failures);
        refresh();
        return;
    }
    const Sample& sample = std::get<Sample>(result);
    // Without a share no point is added, yet the counters are stored either way, so the next share
    // is counted from this sample.
    if (const auto share = cpuFraction(m_prevCPU, sample.cpu))
        m_cpu << *share;
    m_prevCPU = sample.cpu;
    if (sample.mem) {
        // The graph takes a fraction and the text a size: 2048 used of 8192 adds the point 0.25
        // and reads "2.0/8G". A sample without memory leaves both as they were.
        m_mem << sample.mem->used / sample.mem->total;
        m_memText = QString::asprintf("%.1f/%.0fG", sample.mem->used / 1024.0, sample.mem->total / 1024.0);
    }
    m_load = sample.load;
    m_disk = sample.disk;
    // The oldest points go first, which keeps each series at maxPoints or fewer. The two are
    // trimmed apart because a sample may add to one and not the other.
    while (m_cpu.size() > maxPoints)
        m_cpu.removeFirst();
    while (m_mem.size() > maxPoints)
        m_mem.removeFirst();
    m_status = Status::ok();
    m_failures = 0;
    m_wait = interval(0);
    refresh();
}

void SSHStatsWidget::rebuildNoHost()
{
    // The page is seen only when there is neither a usable host nor an unusable pinned one, so the
    // config's hosts are not looked up in other cases.
    if (!m_host.host.isEmpty() || !m_invalidHost.isEmpty())
        return;
    const CyberTheme& t = theme();
    m_noHostLines[0]->setText(QStringLiteral("● NO SSH SESSION"));
    ChromeStyle::setTextColor(m_noHostLines[0], t.alertColor());
    m_noHostLines[1]->setText(SSHStatsModel::noSession);
    ChromeStyle::setTextColor(m_noHostLines[1], CyberTheme::color(t.fg, 0.7));
    const QStringList hosts = SSHConfig::hosts(m_client.home);
    m_noHostLines[2]->setVisible(!hosts.isEmpty());
    m_noHostLines[2]->setText(
        OutsideText::clean(QStringLiteral("Hosts in ~/.ssh/config: ") + hosts.mid(0, 3).join(QStringLiteral(", "))));
    ChromeStyle::setTextColor(m_noHostLines[2], CyberTheme::color(t.fg, 0.5));
}

void SSHStatsWidget::refresh()
{
    const CyberTheme& t = theme();
    const bool invalid = !m_invalidHost.isEmpty();
    const bool noHost = m_host.host.isEmpty() && !invalid;
    m_pages->setCurrentWidget(noHost ? m_noHostPage : m_hostPage);
    if (noHost)
        return;
    // An unusable pinned host is named, with the reason, and nothing else on show: nothing runs for it.
    for (QWidget* figures : {static_cast<QWidget*>(m_loadLabel), static_cast<QWidget*>(m_cpuGraph),
                             static_cast<QWidget*>(m_memGraph), static_cast<QWidget*>(m_diskLabel)})
        figures->setVisible(!invalid);
    // The invalid-host message is made up here for display and never stored in m_status, so it is
    // gone as soon as the pinned name is usable or removed.
    const SSHStatsModel::Status status =
        invalid ? SSHStatsModel::Status::problem(QStringLiteral("invalid host")) : m_status;
    using Kind = SSHStatsModel::Status::Kind;
    const QColor tone = status.kind == Kind::ok           ? t.okColor()
                        : status.kind == Kind::connecting ? t.secondaryColor()
                                                          : t.alertColor();
    m_header->setText(OutsideText::clean(QStringLiteral("● ") + (invalid ? m_invalidHost : m_host.host)));
    m_header->setColor(tone);
    m_source->setText(m_host.source == SSHStatsModel::Source::session ? QStringLiteral("session")
                                                                      : QStringLiteral("pinned"));
    ChromeStyle::setTextColor(m_source, CyberTheme::color(t.fg, 0.5));
    m_loadLabel->setText(OutsideText::clean(QStringLiteral("load ") + m_load));
    ChromeStyle::setTextColor(m_loadLabel, CyberTheme::color(t.fg, 0.7));
    // Must be set before showStatus(), which breaks this text to the label's width and is called
    // again on every resize.
    m_statusText = OutsideText::clean(status.text);
    showStatus();
    m_statusLine->setVisible(!status.text.isEmpty());
    ChromeStyle::setTextColor(m_statusLine, tone);
    const double scale = context().widgetPanelScale;
    // Until a first share exists the text reads "0%"; a last point of 0.42 reads "42%".
    const QString cpuText = QString::asprintf("%.0f%%", m_cpu.isEmpty() ? 0.0 : m_cpu.last() * 100);
    m_cpuGraph->set(QStringLiteral("CPU"), m_cpu, cpuText, t.primaryColor(), t, scale);
    m_memGraph->set(QStringLiteral("MEM"), m_mem, m_memText, t.secondaryColor(), t, scale);
    m_diskLabel->setText(OutsideText::clean(QStringLiteral("DISK / ") + m_disk));
    ChromeStyle::setTextColor(m_diskLabel, t.okColor());
}

bool SSHStatsWidget::showsNoHost() const
{
    return m_pages->currentWidget() == m_noHostPage;
}

QStringList SSHStatsWidget::noHostLines() const
{
    QStringList out;
    // isHidden() tells whether the line itself was hidden, so the answer is right even while the
    // window or the page is not on screen.
    for (const QLabel* l : m_noHostLines)
        if (!l->isHidden())
            out << l->text();
    return out;
}

QString SSHStatsWidget::headerText() const
{
    return m_header->text() + u' ' + m_source->text() + u' ' + m_loadLabel->text();
}

QString SSHStatsWidget::statusText() const
{
    return m_statusLine->isHidden() ? QString() : m_statusText;
}

void SSHStatsWidget::resizeEvent(QResizeEvent* event)
{
    CyberWidget::resizeEvent(event);
    // The line breaks depend on the label's width, so the stored full text is broken afresh rather
    // than the text already cut.
    showStatus();
}

void SSHStatsWidget::showStatus()
{
    // Broken at spaces where it can, anywhere else (a long host has no spaces), in three lines at most.
    const QString shown =
        m_statusLine->width() > 0
            ? WrappedText::lines(m_statusText, m_statusLine->font(), m_statusLine->width(), 3).join(u'\n')
            : m_statusText;
    // An empty tooltip clears the one left by an earlier, longer message.
    m_statusLine->setToolTip(shown == m_statusText ? QString() : m_statusText);
    if (shown != m_statusLine->text())
        m_statusLine->setText(shown);
}

WidgetKindRow SSHStatsWidget::kindRow()
{
    return widgetKindRow<SSHStatsWidget>({.id = "sshstats",
                                          .title = "LIVE SSH STATS",
                                          .category = WidgetCategory::useful,
                                          .symbol = "chart.xyaxis.line",
                                          .blurb = "Remote CPU/mem/load/disk over SSH"},
                                         NetworkWidgetRules::sshstats());
}
