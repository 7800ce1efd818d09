#include "ui/ambient/GlobeTraceWidget.h"

#include "core/ambient/RadarSweep.h"
#include "core/base/Run.h"
#include "core/drawer/WidgetConfig.h"
#include "core/shell/TimelineEpoch.h"
#include "ui/shell/Poller.h"
#include "ui/theme/ChromeStyle.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>

namespace {

double secondsSince2001()
{
    return double(timelineEpoch().msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

} // namespace

GlobeTraceWidget::GlobeTraceWidget(const CyberTheme& theme, QWidget* parent)
    : GlobeTraceWidget(theme, secondsSince2001, GlobeTrace::tool, parent)
{
}

GlobeTraceWidget::GlobeTraceWidget(const CyberTheme& theme, Clock clock, QString tool, QWidget* parent)
    : CyberWidget(theme, parent), m_clock(std::move(clock)), m_tool(std::move(tool)), m_seconds(m_clock()),
      m_frames(new Poller(this)), m_tracer(new Poller(this))
{
    schedule();
}

QString GlobeTraceWidget::target() const
{
    return value(context().widgetConfig, QStringLiteral("traceroute"), {});
}

double GlobeTraceWidget::speed() const
{
    return RadarSweep::speedSetting(value(context().widgetConfig, QStringLiteral("speed"), {}));
}

GlobeTrace::Frame GlobeTraceWidget::frame() const
{
    return GlobeTrace::frame(width(), height(), m_seconds, speed(), !target().isEmpty(), m_trace.arcs());
}

QStringList GlobeTraceWidget::overlay() const
{
    const QString host = target();
    if (host.isEmpty())
        return {QStringLiteral("DEMO · %1 LINKS").arg(GlobeTrace::demoArcs().size())};
    QStringList lines{QStringLiteral("TRACE %1 · %2 hops").arg(host).arg(m_trace.hops().size()), m_trace.traceStatus()};
    const QList<TraceHop>& hops = m_trace.hops();
    for (qsizetype i = std::max<qsizetype>(0, hops.size() - 3); i < hops.size(); ++i)
        lines << hops[i].ip + QStringLiteral("  ") + hops[i].ms;
    return lines;
}

void GlobeTraceWidget::tick()
{
    m_seconds = m_clock();
    update();
}

void GlobeTraceWidget::contextChanged()
{
    m_trace.setTarget(target());
    schedule();
    update();
}

void GlobeTraceWidget::schedule()
{
    const bool active = context().widgetsActive;
    m_frames->poll(GlobeTrace::frameInterval, active, {}, [this] { tick(); });
    const QString host = target();
    m_tracer->poll(GlobeTrace::traceInterval, active && !host.isEmpty(), host,
                   [this](Poller::Done done) { runTrace(std::move(done)); });
}

void GlobeTraceWidget::runTrace(std::function<void()> done)
{
    const std::optional<std::uint64_t> run = m_trace.begin();
    update();
    if (!run) {
        done();
        return;
    }
    Run::capture(m_tool, GlobeTrace::arguments(m_trace.target()), GlobeTrace::traceTimeout, this,
                 [this, run, done](const Run::Result& result) {
                     m_trace.finish(*run, result.out);
                     update();
                     done();
                 });
}

void GlobeTraceWidget::paintEvent(QPaintEvent*)
{
    const GlobeTrace::Frame f = frame();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QFont cell = ChromeStyle::mono(f.cell);
    const QFontMetricsF metrics(cell);
    p.setFont(cell);
    p.setPen(CyberTheme::color(theme().primary, 0.8));
    // Each row's text sits with the middle of its left edge on the row's centre line.
    const double baseline = (metrics.ascent() - metrics.descent()) / 2;
    for (qsizetype r = 0; r < f.rows.size(); ++r)
        p.drawText(QPointF(0, (double(r) + 0.5) * f.rowHeight + baseline), f.rows[r]);

    p.setPen(CyberTheme::color(theme().secondary));
    const QString head = QStringLiteral("◆");
    const QString trail = QStringLiteral("·");
    for (const GlobeTrace::Glyph& glyph : f.glyphs) {
        const QRectF box(glyph.centre.x() - f.cell, glyph.centre.y() - f.cell, 2 * f.cell, 2 * f.cell);
        p.drawText(box, Qt::AlignCenter, glyph.head ? head : trail);
    }

    const QFont small = ChromeStyle::mono(10);
    const QFontMetricsF smallMetrics(small);
    p.setFont(small);
    const QStringList lines = overlay();
    double y = height() - smallMetrics.height() * double(lines.size()) - double(lines.size() - 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double opacity = i == 0 ? 1.0 : i == 1 ? 0.5 : 0.7;
        p.setPen(i == 0 ? CyberTheme::color(theme().ok) : CyberTheme::color(theme().fg, opacity));
        p.drawText(QPointF(0, y + smallMetrics.ascent()), lines[i]);
        y += smallMetrics.height() + 1;
    }
}
