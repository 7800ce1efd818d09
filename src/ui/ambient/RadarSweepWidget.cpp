/*
 * Paints a rotating radar picture from one stored instant, m_seconds. The poller calls tick(),
 * which copies the clock into m_seconds and asks for a repaint; paintEvent() then takes angle,
 * contacts and both texts from a single frame(), so they belong together. The rings and crosshair
 * come from a cached pixmap, and the moving parts are drawn over it each time. Speed and contact
 * count are read from the context's config at each use, so a context change needs only a new
 * schedule and a repaint.
 */
#include "ui/ambient/RadarSweepWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "core/widgetkit/WidgetConfig.h"
#include "ui/kit/TiledPaint.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"

#include <QConicalGradient>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <cmath>
#include <numbers>

namespace {

double secondsSince2001()
{
    // Worked out once, on the first call. UTC keeps the result free of the local time zone: one
    // minute past midnight UTC on that day gives 60.0.
    static const qint64 epoch2001 = QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    return double(QDateTime::currentMSecsSinceEpoch() - epoch2001) / 1000.0;
}

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

RadarSweepWidget::RadarSweepWidget(const CyberTheme& theme, QWidget* parent)
    : RadarSweepWidget(theme, secondsSince2001, RadarSweep(), parent)
{
}

// m_seconds is initialised by calling m_clock, so m_clock must stay declared before it in the
// class. The clock must hold a callable, since calling an empty std::function throws.
RadarSweepWidget::RadarSweepWidget(const CyberTheme& theme, Clock clock, RadarSweep sweep, QWidget* parent)
    : CyberWidget(theme, parent), m_clock(std::move(clock)), m_sweep(std::move(sweep)), m_seconds(m_clock()),
      m_poller(new Poller(this))
{
    setFont(WidgetFonts::mono());
    schedule();
}

double RadarSweepWidget::speed() const
{
    // The fallback passed here is empty, so what an unset speed means is left to speedSetting().
    return RadarSweep::speedSetting(value(context().widgetConfig, QStringLiteral("speed"), {}));
}

int RadarSweepWidget::contacts() const
{
    return RadarSweep::contactsSetting(value(context().widgetConfig, QStringLiteral("contacts"), {}));
}

RadarSweep::Frame RadarSweepWidget::frame() const
{
    // Uses the stored m_seconds and not the clock, so calls between two ticks see the same
    // instant.
    return m_sweep.frame(width(), height(), m_seconds, speed(), contacts());
}

void RadarSweepWidget::tick()
{
    // Reading the clock, instead of adding frameInterval, keeps late or skipped ticks from slowing
    // the sweep.
    m_seconds = m_clock();
    update();
}

void RadarSweepWidget::contextChanged()
{
    schedule();
    update();
}

void RadarSweepWidget::schedule()
{
    m_poller->poll(frameInterval, context().widgetsActive, {}, [this] { tick(); });
}

const QPixmap& RadarSweepWidget::scope(const RadarSweep::Frame& f)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // Pixel size alone is not enough as a key: 200x100 at ratio 2 and 400x200 at ratio 1 both need
    // 400x200 pixels but are drawn at different scales. The frame's centre and radius are not
    // compared, so they must depend on nothing but the widget's size.
    if (m_scope.size() == pixels && m_scope.devicePixelRatio() == ratio && m_scopeColor == theme().primary)
        return m_scope;
    m_scope = QPixmap(pixels);
    // Set before the painter opens, so the drawing below can use the widget's logical coordinates.
    m_scope.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until filled; transparency lets what lies behind the
    // rings show through.
    m_scope.fill(Qt::transparent);
    m_scopeColor = theme().primary;
    QColor ring = CyberTheme::color(theme().primary, 0.3);
    QColor cross = CyberTheme::color(theme().primary, 0.2);
    QPainter p(&m_scope);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = f.centre;
    const double R = f.radius;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 1));
    // R is a double, so the division keeps fractions: a radius of 90 gives rings at 22.5, 45, 67.5
    // and 90.
    for (int step = 1; step <= 4; ++step)
        p.drawEllipse(c, R * step / 4, R * step / 4);
    p.setPen(QPen(cross, 1));
    p.drawLine(QPointF(c.x() - R, c.y()), QPointF(c.x() + R, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - R), QPointF(c.x(), c.y() + R));
    return m_scope;
}

void RadarSweepWidget::paintEvent(QPaintEvent*)
{
    const RadarSweep::Frame f = frame();
    const QColor primary = CyberTheme::color(theme().primary);
    auto faded = [](QColor color, double opacity) {
        color.setAlphaF(float(opacity));
        return color;
    };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = f.centre;
    const double R = f.radius;

    p.drawPixmap(0, 0, scope(f));

    // Angles grow clockwise on screen (y points down); Qt's arcs and conical gradients turn the other
    // way, hence the negated degrees.
    const double from = f.angle - RadarSweep::wedge;
    // The path starts at the centre, so arcTo() first adds a straight edge to the trailing end of
    // the arc and closeSubpath() adds the one back from the sweep line. An angle of pi/2 becomes
    // -90 degrees, which points down on screen, just as the tip computed below does.
    QPainterPath wedge(c);
    wedge.arcTo(QRectF(c.x() - R, c.y() - R, 2 * R, 2 * R), -degrees(from), -degrees(RadarSweep::wedge));
    wedge.closeSubpath();
    // A conical gradient runs counter-clockwise from its start: from the sweep line back over the wedge,
    // bright just behind the line and gone at the trailing edge.
    QConicalGradient gradient(c, -degrees(f.angle));
    // Stops are fractions of a full turn counted from the sweep line, while peakStop counts from
    // the trailing edge, hence the subtraction. The colour stays transparent from lineStop to 1,
    // the rest of the circle.
    gradient.setColorAt(0, faded(primary, 0));
    gradient.setColorAt(RadarSweep::lineStop - RadarSweep::peakStop, faded(primary, 0.45));
    gradient.setColorAt(RadarSweep::lineStop, faded(primary, 0));
    gradient.setColorAt(1, faded(primary, 0));
    const QPointF tip = c + QPointF(R * std::cos(f.angle), R * std::sin(f.angle));
    const QPen line(faded(primary, 0.6), 2);
    // With the tip left of or above the centre, the rectangle from c to tip has negative sides, so
    // it is normalized first. The margin of 2 covers the half of the 2-wide line that lies outside
    // the box, and its smoothed edge.
    const QRectF moving = wedge.boundingRect().united(QRectF(c, tip).normalized()).adjusted(-2, -2, 2, 2);
    // The callback captures locals by reference, so it has to run before paintEvent() returns.
    TiledPaint::paint(p, moving, [&](QPainter& tile) {
        tile.setPen(Qt::NoPen);
        tile.fillPath(wedge, gradient);
        tile.setPen(line);
        tile.drawLine(c, tip);
    });

    const QColor secondary = CyberTheme::color(theme().secondary);
    p.setPen(Qt::NoPen);
    for (const RadarSweep::Contact& contact : f.contacts) {
        p.setBrush(faded(secondary, contact.alpha));
        p.drawEllipse(contact.centre, 3, 3);
    }

    const QFontMetricsF metrics(font());
    p.setFont(font());
    p.setPen(CyberTheme::color(theme().ok));
    // Both texts are centred on y = 8 whatever the font: a height of 14 gives a box from 1 to 15.
    p.drawText(QRectF(4, 8 - metrics.height() / 2, width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               f.count());
    p.setPen(CyberTheme::color(theme().fg, 0.7));
    p.drawText(QRectF(0, 8 - metrics.height() / 2, width() - 4, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
               f.bearing());
}

WidgetKindRow RadarSweepWidget::kindRow()
{
    return widgetKindRow<RadarSweepWidget>({.id = "radar",
                                            .title = "RADAR SWEEP",
                                            .category = WidgetCategory::eyeCandy,
                                            .symbol = "dot.radiowaves.left.and.right",
                                            .blurb = "Rotating sweep with contacts"},
                                           AmbientWidgetRules::radar());
}
