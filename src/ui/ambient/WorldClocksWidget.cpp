#include "ui/ambient/WorldClocksWidget.h"

#include "core/drawer/ClockStyle.h"
#include "core/drawer/WidgetConfig.h"
#include "platform/Defaults.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/shell/Poller.h"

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
          theme, Defaults::shared(), [] { return QDateTime::currentDateTime(); }, parent)
{
}

WorldClocksWidget::WorldClocksWidget(const CyberTheme& theme, Defaults& defaults, Clock clock, QWidget* parent)
    : CyberWidget(theme, parent), m_defaults(defaults), m_clock(std::move(clock)), m_now(m_clock()),
      m_poller(new Poller(this))
{
    connect(&defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == ClockStyle::key)
            update();
    });
    schedule();
}

bool WorldClocksWidget::uses24h() const
{
    return ClockStyle::use24(value(context().widgetConfig, QStringLiteral("format"), QStringLiteral("app")),
                             ClockStyle::is24h(m_defaults));
}

QList<WorldClockRow> WorldClocksWidget::rows() const
{
    const bool h24 = uses24h();
    QList<WorldClockRow> out;
    for (const WorldClock& clock :
         WorldClockZones::shown(value(context().widgetConfig, QStringLiteral("zones"), WorldClockZones::defaultZones)))
        out << WorldClockZones::row(clock, m_now, h24);
    return out;
}

QColor WorldClocksWidget::timeColor(int row) const
{
    return timeColor(row, int(rows().size()));
}

QColor WorldClocksWidget::timeColor(int row, int count) const
{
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
    update();
}

void WorldClocksWidget::schedule()
{
    m_poller->poll(1.0, context().widgetsActive, {}, [this] { tick(); });
}

QSize WorldClocksWidget::sizeHint() const
{
    const double line = QFontMetricsF(timeFont(timePointSize())).height();
    return QSize(260, int(std::ceil(4 * line + 3 * rowGap)));
}

void WorldClocksWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QList<WorldClockRow> shown = rows();
    const QFont mono = WidgetFonts::mono();
    const QFont glyphFont = font();
    const QFont big = timeFont(timePointSize());
    const QFontMetricsF monoMetrics(mono), glyphMetrics(glyphFont), bigMetrics(big);
    const double rowHeight = std::max({monoMetrics.height(), glyphMetrics.height(), bigMetrics.height()});
    const QColor secondary = CyberTheme::color(theme().secondary);
    const QColor label = CyberTheme::color(theme().fg, 0.8);
    const QColor weekday = CyberTheme::color(theme().fg, 0.5);
    double y = 0;
    for (int index = 0; index < shown.size(); ++index) {
        const WorldClockRow& row = shown[index];
        const QRectF band(0, y, width(), rowHeight);
        double x = 0;
        p.setFont(glyphFont);
        p.setPen(secondary);
        p.drawText(QRectF(x, y, width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.glyph());
        x += glyphMetrics.horizontalAdvance(row.glyph()) + itemGap;

        // Right-aligned: the time at the edge, the weekday before it; the label gives way first.
        const double timeWidth = bigMetrics.horizontalAdvance(row.time);
        const double timeX = std::max(x, band.right() - timeWidth);
        p.setFont(big);
        p.setPen(timeColor(index, int(shown.size())));
        p.drawText(QRectF(timeX, y, timeWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.time);

        const double dayWidth = monoMetrics.horizontalAdvance(row.weekday);
        const double dayX = timeX - itemGap - dayWidth;
        p.setFont(mono);
        p.setPen(weekday);
        p.drawText(QRectF(dayX, y, dayWidth + 1, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, row.weekday);

        const double labelWidth = std::max(0.0, dayX - itemGap - x);
        p.setPen(label);
        p.drawText(QRectF(x, y, labelWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   monoMetrics.elidedText(row.label, Qt::ElideRight, labelWidth));
        y += rowHeight + rowGap;
    }
}
