/*
 * Shows the time in several zones as rows of text, all for one stored instant, m_now. The poller's
 * tick copies the clock into m_now and repaints; rows() turns the configured zones into text and
 * layout() decides how many whole rows the current height takes. heightWithRows() supplies the
 * size hints and row steps from the same measures as layout(), so the two must change together.
 * The hour style sets the time's point size and through it the row height, so a change of style
 * needs updateGeometry() as well as a repaint.
 */
#include "ui/ambient/WorldClocksWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "core/drawer/ClockStyle.h"
#include "core/widgetkit/WidgetConfig.h"
#include "platform/Defaults.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double rowGap = 6;
constexpr double itemGap = 8;

QFont timeFont(int points)
{
    QFont font = WidgetFonts::mono();
    font.setPointSize(points);
    font.setBold(true);
    return font;
}

} // namespace

WorldClocksWidget::WorldClocksWidget(const CyberTheme& theme, QWidget* parent)
    : WorldClocksWidget(
          theme, nullptr, [] { return QDateTime::currentDateTime(); }, parent)
{
}

WorldClocksWidget::WorldClocksWidget(const CyberTheme& theme, Defaults& defaults, Clock clock, QWidget* parent)
    : WorldClocksWidget(theme, &defaults, std::move(clock), parent)
{
}

// m_now is initialised by calling m_clock, so m_clock must stay declared first and must hold a
// callable.
WorldClocksWidget::WorldClocksWidget(const CyberTheme& theme, Defaults* defaults, Clock clock, QWidget* parent)
    : CyberWidget(theme, defaults, parent), m_clock(std::move(clock)), m_now(m_clock()), m_poller(new Poller(this))
{
    schedule();
}

void WorldClocksWidget::defaultChanged(const QString& key)
{
    if (key == ClockStyle::key) {
        // The time's type follows the 12- or 24-hour style, and the rows' height with it.
        updateGeometry();
        update();
    }
}

bool WorldClocksWidget::uses24h() const
{
    // An unset format counts as "app"; the application's own hour style is handed over beside it.
    return ClockStyle::use24(value(context().widgetConfig, QStringLiteral("format"), QStringLiteral("app")),
                             ClockStyle::is24h(defaults()));
}

QList<WorldClockRow> WorldClocksWidget::rows() const
{
    // Read once so that the rows of one list share the same hour style.
    const bool h24 = uses24h();
    QList<WorldClockRow> out;
    for (const WorldClock& clock :
         WorldClockZones::shown(value(context().widgetConfig, QStringLiteral("zones"), WorldClockZones::defaultZones)))
        out << WorldClockZones::row(clock, m_now, h24);
    return out;
}

QColor WorldClocksWidget::timeColor(int row) const
{
    // Builds the rows just to count them; painting uses the overload that takes the count.
    return timeColor(row, int(rows().size()));
}

QColor WorldClocksWidget::timeColor(int row, int count) const
{
    // A single clock keeps the primary colour. The count is that of the configured clocks, not of
    // those that fit: with four clocks and room for two, rows 0 and 1 are both primary, as only
    // row 3 would be secondary.
    return CyberTheme::color(count >= 2 && row == count - 1 ? theme().secondary : theme().primary);
}

void WorldClocksWidget::tick()
{
    m_now = m_clock();
    update();
}

void WorldClocksWidget::contextChanged()
{
    schedule();
    updateGeometry();
    update();
}

void WorldClocksWidget::schedule()
{
    m_poller->poll(1.0, context().widgetsActive, {}, [this] { tick(); });
}

double WorldClocksWidget::rowHeight() const
{
    // The tallest of the three fonts a row mixes: mono for label and weekday, the widget's own for
    // the glyph, and the bold one for the time. A font changed in paintEvent() must change here
    // too, or rows could overlap.
    return std::max({QFontMetricsF(WidgetFonts::mono()).height(), QFontMetricsF(font()).height(),
                     QFontMetricsF(timeFont(timePointSize())).height()});
}

QSize WorldClocksWidget::sizeHint() const
{
    const auto clocks = int(rows().size());
    return QSize(260, heightWithRows(clocks, clocks));
}

QSize WorldClocksWidget::minimumSizeHint() const
{
    const auto clocks = int(rows().size());
    // With no clocks both arguments are 0, and heightWithRows() still answers with the height of
    // one row.
    return QSize(0, heightWithRows(std::min(clocks, 1), clocks));
}

int WorldClocksWidget::heightWithRows(int shown, int clocks) const
{
    // The clocks on show and, under them, the line counting the others.
    const double more = shown < clocks ? (shown > 0 ? rowGap : 0) + QFontMetricsF(WidgetFonts::small()).height() : 0;
    // Rounded up so that layout() finds room for the same rows at this height. With rows of 20 and
    // a small font of 12, two of four clocks take 40 + 6 + 18 = 64.
    return int(std::ceil(std::max(1, shown) * rowHeight() + std::max(0, shown - 1) * rowGap + more));
}

QList<int> WorldClocksWidget::rowSteps() const
{
    const auto clocks = int(rows().size());
    QList<int> out;
    // With rows of 20, a small font of 12 and three clocks, the steps are 38, 64 and 72; the last
    // has no counting line. Without clocks the list is empty.
    for (int shown = 1; shown <= clocks; ++shown)
        out << heightWithRows(shown, clocks);
    return out;
}

WorldClocksWidget::Layout WorldClocksWidget::layout(qsizetype clocks) const
{
    // Whole rows only; when some clocks do not fit, the last line says how many are left out.
    const double row = rowHeight();
    const double more = QFontMetricsF(WidgetFonts::small()).height();
    // The 0.01 absorbs floating-point error, so a row that fits exactly is not dropped.
    const auto fits = [&](qsizetype n, bool withMore) {
        return n * row + std::max<qsizetype>(0, n - 1) * rowGap + (withMore ? (n > 0 ? rowGap : 0) + more : 0) <=
               height() + 0.01;
    };
    Layout out;
    qsizetype n = clocks;
    // Room for the counting line is asked for only once a clock has been left out. With the
    // measures 20 and 12, three clocks all show at height 72; at 70 they do not, and two with the
    // line need 64, so two show.
    while (n > 0 && !fits(n, n < clocks))
        --n;
    // One clock is shown even when the height is too small for it; none only when there are none.
    out.shown = std::max<qsizetype>(n, std::min<qsizetype>(1, clocks));
    for (qsizetype i = 0; i < out.shown; ++i)
        out.rows << QRectF(0, double(i) * (row + rowGap), width(), row);
    if (out.shown < clocks) {
        const double top = out.shown > 0 ? out.rows.last().bottom() + rowGap : 0;
        out.more = QRectF(0, top, width(), more);
    }
    return out;
}

QList<QRectF> WorldClocksWidget::paintedRows() const
{
    Layout l = layout(rows().size());
    // The counting line is reported as a row of its own, after the clocks.
    if (!l.more.isEmpty())
        l.rows << l.more;
    return l.rows;
}

void WorldClocksWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // layout() gets this list's size, so its row indices are valid here as well.
    const QList<WorldClockRow> shown = rows();
    const QFont mono = WidgetFonts::mono();
    const QFont glyphFont = font();
    const QFont big = timeFont(timePointSize());
    const QFontMetricsF monoMetrics(mono), glyphMetrics(glyphFont), bigMetrics(big);
    const Layout rowsLaid = layout(shown.size());
    const double rowHeight = this->rowHeight();
    const QColor secondary = CyberTheme::color(theme().secondary);
    const QColor label = CyberTheme::color(theme().fg, 0.8);
    const QColor weekday = CyberTheme::color(theme().fg, 0.5);
    for (int index = 0; index < rowsLaid.shown; ++index) {
        const WorldClockRow& row = shown[index];
        const double y = rowsLaid.rows[index].top();
        const QRectF band(0, y, width(), rowHeight);
        double x = 0;
        p.setFont(glyphFont);
        p.setPen(secondary);
        p.drawText(QRectF(x, y, width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.glyph());
        x += glyphMetrics.horizontalAdvance(row.glyph()) + itemGap;

        // Right-aligned: the time at the edge, the weekday before it; the label gives way first.
        const double timeWidth = bigMetrics.horizontalAdvance(row.time);
        // In a narrow widget the time stops at the glyph's end and runs past the right edge
        // instead of covering the glyph.
        const double timeX = std::max(x, band.right() - timeWidth);
        p.setFont(big);
        p.setPen(timeColor(index, int(shown.size())));
        p.drawText(QRectF(timeX, y, timeWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.time);

        const double dayWidth = monoMetrics.horizontalAdvance(row.weekday);
        const double dayX = timeX - itemGap - dayWidth;
        p.setFont(mono);
        p.setPen(weekday);
        p.drawText(QRectF(dayX, y, dayWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.weekday);

        // The label gets what is left. With width 260, a time 90 wide, a weekday of 30 and a glyph
        // of 14: timeX is 170, dayX 132, x 22, and the label has 132 - 8 - 22 = 102. When nothing
        // is left the width is held at 0.
        const double labelWidth = std::max(0.0, dayX - itemGap - x);
        p.setPen(label);
        p.drawText(QRectF(x, y, labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   monoMetrics.elidedText(row.label, Qt::ElideRight, labelWidth));
    }
    if (!rowsLaid.more.isEmpty()) {
        p.setFont(WidgetFonts::small());
        p.setPen(weekday);
        p.drawText(rowsLaid.more, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("+%1 more").arg(shown.size() - rowsLaid.shown));
    }
}

WidgetKindRow WorldClocksWidget::kindRow()
{
    return widgetKindRow<WorldClocksWidget>({.id = "clocks",
                                             .title = "WORLD CLOCKS",
                                             .category = WidgetCategory::useful,
                                             .symbol = "globe.americas",
                                             .blurb = "Denver, Tokyo, London, Night City"},
                                            AmbientWidgetRules::clocks());
}
