/*
 * Paints a turning text globe with arcs over it and a block of status lines in the lower left
 * corner. Two pollers drive it: one stores the clock's time in m_seconds and repaints, the other
 * runs the trace tool while a target is set and passes its output to m_trace. Frame and corner
 * block are worked out afresh from m_seconds, the settings and m_trace whenever they are needed.
 * paintEvent and paintedRows both use cornerBlock, so the rows reported are the rows drawn.
 */
#include "ui/ambient/GlobeTraceWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "core/ambient/RadarSweep.h"
#include "core/base/Run.h"
#include "core/base/TimelineEpoch.h"
#include "core/widgetkit/WidgetConfig.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/widgetkit/Poller.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>

namespace {

// Keeps the fraction, so 1500 ms becomes 1.5; whole seconds would make the globe move in jumps.
double secondsSince2001()
{
    return double(timelineEpoch().msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
}

} // namespace

GlobeTraceWidget::GlobeTraceWidget(const CyberTheme& theme, QWidget* parent)
    : GlobeTraceWidget(theme, secondsSince2001, GlobeTrace::tool, parent)
{
}

// m_seconds is read from m_clock, and members are initialised in the order of their declaration,
// so m_clock has to be declared before m_seconds.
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

// Uses the stored m_seconds and not the clock, so the calls made by paintEvent and cornerBlock
// within one repaint describe the same moment.
GlobeTrace::Frame GlobeTraceWidget::frame() const
{
    return GlobeTrace::frame(width(), height(), m_seconds, speed(), !target().isEmpty(), m_trace.arcs());
}

// The order matters to cornerBlock: the heading comes first, then the status, then up to three
// hops, oldest first. Without a target there is only the demo line.
QStringList GlobeTraceWidget::overlay() const
{
    const QString host = target();
    if (host.isEmpty())
        return {QStringLiteral("DEMO · %1 LINKS").arg(GlobeTrace::demoArcs().size())};
    QStringList lines{QStringLiteral("TRACE %1 · %2 hops").arg(host).arg(m_trace.hops().size()), m_trace.traceStatus()};
    const QList<TraceHop>& hops = m_trace.hops();
    // With 7 hops this starts at index 4 and lists the last three; with 2 hops, the signed -1 is
    // raised to 0 and both are listed.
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
    // Comes before schedule because runTrace takes its arguments from m_trace.target(), which has
    // to be the new target by the time a trace starts.
    m_trace.setTarget(target());
    schedule();
    update();
}

void GlobeTraceWidget::schedule()
{
    const bool active = context().widgetsActive;
    m_frames->poll(GlobeTrace::frameInterval, active, {}, [this] { tick(); });
    const QString host = target();
    // An empty target stops only the tracer; the frame poller above keeps the demo globe turning.
    m_tracer->poll(GlobeTrace::traceInterval, active && !host.isEmpty(), host,
                   [this](Poller::Done done) { runTrace(std::move(done)); });
}

// Both paths end in done: at once when m_trace.begin() yields no run, otherwise after the tool's
// result has been stored. A new path has to call it too, so that the poller learns the trace is
// over.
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
                     // The number from begin goes back with the output, which ties the result to
                     // the run that asked for it.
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
    // The globe and its arcs stay out from under the corner block, so its text reads cleanly.
    QRegion globeArea(rect());
    // The margins keep glyph edges off the text, and toAlignedRect grows the result to whole
    // pixels: a row from 0 to 100.2 blocks the globe from -2 to 105.
    for (const QRectF& row : cornerBlock().rows)
        globeArea -= row.adjusted(-2, 0, 4, 1).toAlignedRect();
    p.setClipRegion(globeArea);

    QFont cell = ChromeStyle::mono(f.cell);
    // The rows hold as many columns as the frame's column width fits across; the font's own advance is a
    // little wider, which would carry the last column past the edge.
    cell.setLetterSpacing(QFont::AbsoluteSpacing, f.columnWidth - QFontMetricsF(cell).horizontalAdvance(u'0'));
    const QFontMetricsF metrics(cell);
    p.setFont(cell);
    p.setPen(CyberTheme::color(theme().primary, 0.8));
    // Each row's text sits with the middle of its left edge on the row's centre line.
    const double baseline = (metrics.ascent() - metrics.descent()) / 2;
    // With a row height of 10, an ascent of 9 and a descent of 3, row 2 has its centre at 25 and
    // its baseline at 28, so the text spans 19 to 31 around that centre.
    for (qsizetype r = 0; r < f.rows.size(); ++r)
        p.drawText(QPointF(0, (double(r) + 0.5) * f.rowHeight + baseline), f.rows[r]);

    p.setPen(CyberTheme::color(theme().secondary));
    const QString head = QStringLiteral("◆");
    const QString trail = QStringLiteral("·");
    for (const GlobeTrace::Glyph& glyph : f.glyphs) {
        // The box reaches one cell size from the glyph's centre on each side, so centred alignment
        // puts the character on the point itself.
        const QRectF box(glyph.centre.x() - f.cell, glyph.centre.y() - f.cell, 2 * f.cell, 2 * f.cell);
        p.drawText(box, Qt::AlignCenter, glyph.head ? head : trail);
    }

    // The corner rows were cut out of the clip region, so their text would not appear with
    // clipping still on.
    p.setClipping(false);
    const Corner corner = cornerBlock();
    p.setFont(ChromeStyle::mono(10));
    for (qsizetype i = 0; i < corner.lines.size(); ++i) {
        const double opacity = i == 0 ? 1.0 : i == 1 ? 0.5 : 0.7;
        p.setPen(i == 0 ? CyberTheme::color(theme().ok) : CyberTheme::color(theme().fg, opacity));
        p.drawText(corner.rows[i], Qt::AlignLeft | Qt::AlignVCenter, corner.lines[i]);
    }
}

QList<QRectF> GlobeTraceWidget::paintedRows() const
{
    return cornerBlock().rows;
}

// The corner block as it fits: hop lines give way from the oldest, then the status, and every line is
// cut short with an ellipsis (a long target in its middle) to the width beside the globe.
GlobeTraceWidget::Corner GlobeTraceWidget::cornerBlock() const
{
    // Has to be the font that paintEvent uses for the block, or the cuts and row widths would not
    // fit the drawn text.
    const QFontMetricsF metrics(ChromeStyle::mono(10));
    const double line = metrics.height();
    QStringList lines = overlay();
    // n lines need n heights and n - 1 gaps of 1. For a height of 50 and lines of 14, 51 / 15
    // gives 3 lines, which take 44; a fourth would need 59.
    const int room = std::max(1, int((height() + 1) / (line + 1)));
    while (lines.size() > room)
        lines.removeAt(lines.size() > 2 ? 2 : 1);
    const GlobeTrace::Frame f = frame();
    const double besideGlobe = f.centre.x() - f.radius - 6;
    // A globe that nearly fills the panel leaves little or nothing beside it, so lines may take at
    // least 60% of the width: at width 200, centre 100 and radius 80, 120 is used instead of 14.
    const double widest = std::max(besideGlobe, width() * 0.6);
    const QString host = target();
    if (!host.isEmpty() && !lines.isEmpty() && metrics.horizontalAdvance(lines[0]) > widest) {
        const QString tail = QStringLiteral(" · %1 hops").arg(m_trace.hops().size());
        // Only the host is shortened, so the hop count stays readable: if 120 is allowed and the
        // fixed parts take 70, the host gets 50.
        const double hostRoom = widest - metrics.horizontalAdvance(QStringLiteral("TRACE ") + tail);
        lines[0] = QStringLiteral("TRACE ") + metrics.elidedText(host, Qt::ElideMiddle, std::max(0.0, hostRoom)) + tail;
    }
    Corner out;
    // Stacks the block against the bottom edge: three lines of 14 in a height of 50 start at 6, 21
    // and 36, and the last ends at 50.
    double y = height() - line * double(lines.size()) - double(lines.size() - 1);
    for (QString text : lines) {
        text = metrics.elidedText(text, Qt::ElideRight, widest);
        out.lines << text;
        // Each row is only as wide as its text, so paintEvent cuts no more out of the globe than
        // it has to.
        out.rows << QRectF(0, y, std::min(double(width()), metrics.horizontalAdvance(text) + 1), line);
        y += line + 1;
    }
    return out;
}

WidgetKindRow GlobeTraceWidget::kindRow()
{
    return widgetKindRow<GlobeTraceWidget>({.id = "globe",
                                            .title = "GLOBE TRACE",
                                            .category = WidgetCategory::eyeCandy,
                                            .symbol = "globe",
                                            .blurb = "Spinning ASCII earth with traces"},
                                           AmbientWidgetRules::globe());
}
