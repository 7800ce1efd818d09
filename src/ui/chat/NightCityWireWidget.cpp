#include "ui/chat/NightCityWireWidget.h"

#include "core/base/TimelineEpoch.h"
#include "core/chat/ChatWidgetRules.h"
#include "core/chat/WireLore.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WrappedText.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <cmath>

namespace {

constexpr double rowGap = 4;
constexpr double tickerHeight = 16;
// Headlines listed under the ticker, which carries them all.
constexpr int headlineRows = 4;
const QString separator = QStringLiteral("  ◆  ");
const QString noFeeds =
    QStringLiteral("Add your own RSS/Atom feeds (https:// only) in this widget's settings, or switch Mode to lore.");

// The height `text` takes wrapped to `width` in at most `maxLines` lines.
double wrappedHeight(const QString& text, const QFont& font, double width, int maxLines)
{
    return QFontMetricsF(font).height() * double(WrappedText::lines(text, font, width, maxLines).size());
}

// Draws `text` wrapped to `width` in at most `maxLines` lines (no bound below 1) from `y`, the last one
// ending in "…" when the text needs more; returns the height used.
double drawWrapped(QPainter& p, const QString& text, const QFont& font, double y, double width, int maxLines)
{
    const QStringList lines = WrappedText::lines(text, font, width, maxLines);
    const QFontMetricsF metrics(font);
    p.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(0, y + metrics.height() * double(i) + metrics.ascent()), lines[i]);
    return metrics.height() * double(lines.size());
}

} // namespace

NightCityWireWidget::NightCityWireWidget(const CyberTheme& theme, QWidget* parent)
    : NightCityWireWidget(
          theme, [] { return QDateTime::currentDateTimeUtc(); }, nullptr, parent)
{
}

NightCityWireWidget::NightCityWireWidget(const CyberTheme& theme, Clock clock, WireFetcher* fetcher, QWidget* parent)
    : CyberWidget(theme, parent), m_clock(std::move(clock)), m_fetcher(fetcher ? fetcher : new WireFetcher({}, this)),
      m_refresh(new Poller(this)), m_frames(new Poller(this))
{
    schedule();
}

QStringList NightCityWireWidget::headlines() const
{
    if (WireConfig(context().widgetConfig).feedsMode())
        return m_live;
    // A clock before 1970 counts as the first half hour.
    const qint64 seconds = std::max<qint64>(0, m_clock().toSecsSinceEpoch());
    const auto seed = std::uint64_t(seconds / 1800);
    if (m_loreSeed != seed) {
        m_loreSeed = seed;
        m_lore = WireLore::headlines(seed, 12);
    }
    return m_lore;
}

QString NightCityWireWidget::tickerText(const QStringList& headlines)
{
    return headlines.join(separator);
}

double NightCityWireWidget::tickerShift(double t, double speed, double textWidth, double available, bool active)
{
    if (!active)
        return 0;
    double cycle = textWidth + available;
    if (cycle <= 1)
        cycle = 1;
    const double phase = std::fmod(speed * (t * 40), cycle);
    return available - phase;
}

void NightCityWireWidget::contextChanged()
{
    schedule();
    updateGeometry();
    update();
}

void NightCityWireWidget::schedule()
{
    const WireConfig cfg(context().widgetConfig);
    const bool active = context().widgetsActive;
    const bool enabled = active && cfg.feedsMode() && !cfg.feeds.isEmpty();
    QStringList urls;
    for (const QUrl& url : cfg.feeds)
        urls << url.toString();
    const QString key = urls.join(QLatin1Char(','));
    // A new interval takes effect when the loop next starts, not in the middle of a running one.
    const QString identity = (enabled ? QStringLiteral("true|") : QStringLiteral("false|")) + key;
    if (identity != m_refreshIdentity) {
        m_refreshIdentity = identity;
        m_refreshEvery = cfg.intervalMinutes * 60.0;
    }
    const QList<QUrl> feeds = cfg.feeds;
    m_refresh->poll(m_refreshEvery, enabled, key, [this, feeds](Poller::Done done) {
        // A fetcher of the caller's may outlive this panel. Each feed's headlines show as soon as it is
        // in: a slow feed further down the list holds back none of them.
        const QPointer<NightCityWireWidget> self(this);
        m_fetcher->fetch(
            feeds,
            [self, done](const WireFetcher::Result& result) {
                if (!self)
                    return;
                self->store(result);
                done();
            },
            [self](const WireFetcher::Result& sofar) {
                if (self)
                    self->store(sofar);
            });
    });
    scheduleFrames();
}

bool NightCityWireWidget::showsTicker() const
{
    const WireConfig cfg(context().widgetConfig);
    return !(cfg.feedsMode() && cfg.feeds.isEmpty()) && !headlines().isEmpty();
}

void NightCityWireWidget::scheduleFrames()
{
    // At most 30 a second, only while running and only while something moves.
    m_frames->poll(1.0 / 30.0, context().widgetsActive && showsTicker(), {}, [this] { frame(); });
}

int NightCityWireWidget::tickerX(double shift) const
{
    return int(std::lround(shift * devicePixelRatioF()));
}

void NightCityWireWidget::frame()
{
    // Not painted yet, or the headlines changed (a new half hour): the whole panel.
    if (m_tickerRect.isEmpty() || tickerText(headlines()) != m_tickerSource) {
        update();
        return;
    }
    const WireConfig cfg(context().widgetConfig);
    const double shift = tickerShift(timelineSeconds(m_clock()), cfg.speed, m_tickerWidth, width(), true);
    if (tickerX(shift) != m_tickerX)
        update(m_tickerRect);
}

void NightCityWireWidget::store(const WireFetcher::Result& result)
{
    m_live = result.headlines;
    m_errors = result.errors;
    scheduleFrames();
    updateGeometry();
    update();
}

void NightCityWireWidget::paintTicker(QPainter& p, double y, double w, bool active)
{
    const WireConfig cfg(context().widgetConfig);
    const QFont mono = WidgetFonts::mono();
    const QString text = tickerText(headlines());
    if (text != m_tickerSource || mono != m_tickerFont || m_ticker.text().isEmpty()) {
        m_tickerSource = text;
        m_tickerFont = mono;
        m_ticker = QStaticText(text);
        m_ticker.setTextFormat(Qt::PlainText);
        m_ticker.setPerformanceHint(QStaticText::AggressiveCaching);
        m_ticker.prepare(QTransform(), mono);
        m_tickerWidth = QFontMetricsF(mono).horizontalAdvance(text);
    }
    const QFontMetricsF monoMetrics(mono);
    const double shift = tickerShift(timelineSeconds(m_clock()), cfg.speed, m_tickerWidth, w, active);
    m_tickerX = tickerX(shift);
    m_tickerTop = y;
    m_tickerRect = QRectF(0, y, w, tickerHeight).toAlignedRect();
    p.save();
    p.setClipRect(QRectF(0, y, w, tickerHeight));
    p.setFont(mono);
    p.setPen(theme().primaryColor());
    p.drawStaticText(QPointF(shift, y + (tickerHeight - monoMetrics.height()) / 2), m_ticker);
    p.restore();
}

QString NightCityWireWidget::messageText() const
{
    return m_errors.isEmpty() ? QStringLiteral("fetching headlines…") : QStringLiteral("no headlines yet");
}

QSize NightCityWireWidget::sizeHint() const
{
    const int listed = listedHeadlines();
    return QSize(300, listed > 0 ? heightWithRows(listed) : minimumSizeHint().height());
}

int NightCityWireWidget::listedHeadlines() const
{
    const WireConfig cfg(context().widgetConfig);
    if (cfg.feedsMode() && cfg.feeds.isEmpty())
        return 0;
    return int(std::min<qsizetype>(headlineRows, headlines().size()));
}

int NightCityWireWidget::heightWithRows(int rows) const
{
    // As the list is laid out when painted: the header, the ticker, `rows` rows and the trouble rows.
    const double small = QFontMetricsF(WidgetFonts::small()).height();
    const double w = width() > 0 ? width() : 300;
    const double top = small + rowGap + tickerHeight + rowGap;
    return int(std::ceil(top + troubleHeight(w) - rowGap + rows * (small + rowGap)));
}

QList<int> NightCityWireWidget::rowSteps() const
{
    const int listed = listedHeadlines();
    QList<int> out;
    for (int rows = std::min(listed, 2); rows <= listed && listed > 0; ++rows)
        out << heightWithRows(rows);
    return out;
}

void NightCityWireWidget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CyberTheme& t = theme();
    const WireConfig cfg(context().widgetConfig);
    const bool active = context().widgetsActive;
    // A ticker frame: the rest of the panel has not changed.
    if (!m_tickerRect.isEmpty() && m_tickerRect.contains(event->rect()) && showsTicker()) {
        paintTicker(p, m_tickerTop, width(), active);
        return;
    }
    m_tickerRect = {};
    const QStringList shown = headlines();
    const double w = width();
    const QFont small = WidgetFonts::small();
    const QFont mono = WidgetFonts::mono();
    const QFontMetricsF smallMetrics(small);
    double y = 0;

    const QString header =
        cfg.feedsMode()
            ? QStringLiteral("FEEDS · %1 · every %2 min · no tracking").arg(cfg.feeds.size()).arg(cfg.intervalMinutes)
            : QStringLiteral("LORE MODE · offline · generated");
    p.setFont(small);
    p.setPen(CyberTheme::color(t.fg, 0.5));
    p.drawText(QPointF(0, y + smallMetrics.ascent()), smallMetrics.elidedText(header, Qt::ElideRight, w));
    y += smallMetrics.height() + rowGap;

    if (cfg.feedsMode() && cfg.feeds.isEmpty()) {
        p.setPen(CyberTheme::color(t.fg, 0.7));
        y += drawWrapped(p, noFeeds, mono, y, w, 0) + rowGap;
    } else if (!shown.isEmpty()) {
        paintTicker(p, y, w, active);
        y += tickerHeight + rowGap;
        p.setFont(small);
        p.setPen(CyberTheme::color(t.fg, 0.75));
        // The skipped feeds and the errors keep their rows; the headlines take what is left.
        const double row = smallMetrics.height() + rowGap;
        const int room = std::max(0, int((height() - y - troubleHeight(w) + rowGap) / row + 1e-6));
        const auto wanted = int(std::min<qsizetype>(headlineRows, shown.size()));
        // Headlines that do not fit are counted on the last row there is room for.
        const int drawn = room >= wanted ? wanted : std::max(0, room - 1);
        for (const QString& headline : shown.mid(0, drawn)) {
            p.drawText(QPointF(0, y + smallMetrics.ascent()),
                       smallMetrics.elidedText(QStringLiteral("▸ ") + headline, Qt::ElideRight, w));
            y += smallMetrics.height() + rowGap;
        }
        if (drawn < wanted && room > 0) {
            p.setPen(CyberTheme::color(t.fg, 0.5));
            p.drawText(QPointF(0, y + smallMetrics.ascent()), QStringLiteral("+%1 more").arg(wanted - drawn));
            y += smallMetrics.height() + rowGap;
        }
    } else {
        p.setPen(CyberTheme::color(t.fg, 0.7));
        y += drawWrapped(p, messageText(), mono, y, w, 0) + rowGap;
    }

    if (const QString skipped = skippedText(); !skipped.isEmpty()) {
        p.setPen(t.warningColor());
        y += drawWrapped(p, skipped, small, y, w, 2) + rowGap;
    }
    p.setPen(t.alertColor());
    for (const QString& error : m_errors.mid(0, 3))
        y += drawWrapped(p, QStringLiteral("⚠ ") + error, small, y, w, 3) + rowGap;
}

QString NightCityWireWidget::skippedText() const
{
    const WireConfig cfg(context().widgetConfig);
    if (cfg.rejected.isEmpty())
        return {};
    return QStringLiteral("skipped %1 feed(s): https:// URLs only, max %2")
        .arg(cfg.rejected.size())
        .arg(WireConfig::maxFeeds);
}

double NightCityWireWidget::troubleHeight(double width) const
{
    const QFont small = WidgetFonts::small();
    double h = 0;
    if (const QString skipped = skippedText(); !skipped.isEmpty())
        h += wrappedHeight(skipped, small, width, 2) + rowGap;
    for (const QString& error : m_errors.mid(0, 3))
        h += wrappedHeight(QStringLiteral("⚠ ") + error, small, width, 3) + rowGap;
    return h;
}

QSize NightCityWireWidget::minimumSizeHint() const
{
    // The header, the ticker, a headline and the line counting the others, and every trouble row,
    // which are never dropped: a failing feed is what the panel must say.
    if (const int listed = listedHeadlines(); listed > 0)
        return QSize(0, heightWithRows(std::min(listed, 2)));
    const double small = QFontMetricsF(WidgetFonts::small()).height();
    const double w = width() > 0 ? width() : 300;
    const WireConfig cfg(context().widgetConfig);
    const QString message = cfg.feedsMode() && cfg.feeds.isEmpty() ? noFeeds : messageText();
    const double body = wrappedHeight(message, WidgetFonts::mono(), w, 0) + rowGap;
    return QSize(0, int(std::ceil(small + rowGap + body + troubleHeight(w))));
}

void NightCityWireWidget::resizeEvent(QResizeEvent* event)
{
    CyberWidget::resizeEvent(event);
    // The trouble rows wrap to the width: their height, and so the least height, follows it.
    if (event->oldSize().width() != width())
        updateGeometry();
}

WidgetKindRow NightCityWireWidget::kindRow()
{
    return widgetKindRow<NightCityWireWidget>({.id = "wire",
                                               .title = "NIGHT CITY WIRE",
                                               .category = WidgetCategory::fun,
                                               .symbol = "newspaper",
                                               .blurb = "Headline ticker: your RSS/Atom feeds or offline lore"},
                                              ChatWidgetRules::wire());
}
