/*
 * Polls a forecast service for the configured place and unit and paints the answer as an ASCII
 * icon, a text column and a row of days. schedule() hands the poller a period, an active flag and
 * a key; the poller calls fetch(), whose reply updates m_current, m_days, m_error and m_offline
 * and then calls schedule() again. Painting does no fetching: it reads the stored reading through
 * current(), days() and lines(), which hide it once the settings no longer match m_readingKey.
 */
#include "ui/network/NeonWeatherWidget.h"

#include "core/network/NetworkWidgetRules.h"
#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/Poller.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

QFont sized(int pixels, bool bold = false)
{
    // A local copy of the shared font, so the size and weight set here stay with the caller.
    QFont font = WidgetFonts::mono();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

const QString attribution = QStringLiteral("weather: open-meteo.com");

} // namespace

NeonWeatherWidget::NeonWeatherWidget(const CyberTheme& theme, QWidget* parent, std::optional<QUrl> host)
    : CyberWidget(theme, parent), m_host(std::move(host)), m_poller(new Poller(this)), m_net(this)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    schedule();
}

// Runs at construction, on each context change and after each accepted reply, so it has to be
// harmless to repeat. With a 30 minute refresh the period is 1800 s; while offline it becomes
// min(60, 1800) = 60 s, and a period already under a minute stays as it is.
void NeonWeatherWidget::schedule()
{
    const WeatherClient::Settings s = settings();
    const double period = s.refreshMinutes * 60.0;
    // A new period alone keeps the cycle: the next wait is the one that changes.
    m_poller->poll(m_offline ? std::min(retrySeconds, period) : period, context().widgetsActive, s.pollKey(),
                   [this](Poller::Done done) { fetch(std::move(done)); });
    update();
}

// Each path through here and through the reply calls done() once, the early exits included; a new
// return path must do the same.
void NeonWeatherWidget::fetch(std::function<void()> done)
{
    const WeatherClient::Settings s = settings();
    // No request goes out for bad coordinates. m_offline stays untouched and schedule() is not
    // called, so the poll period does not change.
    if (!WeatherClient::coordinatesValid(s)) {
        m_error = QStringLiteral("bad lat/lon");
        update();
        emit fetched();
        done();
        return;
    }
    const QUrl host =
        m_host.value_or(defaults() ? WeatherClient::hostFromDefaults(*defaults()) : QUrl(WeatherClient::defaultHost));
    // Taken before the request leaves, so the reply can be compared with what the poller is asking
    // for by then.
    const QString identity = m_poller->identity();
    WeatherClient::fetch(m_net, WeatherClient::forecastUrl(host, s), this,
                         [this, done, identity](std::optional<WeatherClient::Reading> reading) {
                             // An answer for a place or units no longer asked for, or one that arrives
                             // after the drawer was hidden, is dropped.
                             if (!m_poller->isRunning() || m_poller->identity() != identity) {
                                 done();
                                 return;
                             }
                             // A failure leaves m_current and m_days alone: the old reading stays
                             // on show, and lines() gives the error text only where no reading
                             // fits.
                             m_offline = !reading;
                             if (!reading) {
                                 m_error = QStringLiteral("weather offline");
                             } else {
                                 // A part of the answer missing keeps the last one only where that
                                 // one was for the same place and unit.
                                 const QString key = readingKey(settings());
                                 // The old parts must go before the key changes, or a reply with
                                 // only one part would show the other place's data under the new
                                 // key.
                                 if (m_readingKey != key) {
                                     m_current.reset();
                                     m_days.clear();
                                     m_readingKey = key;
                                 }
                                 if (reading->current)
                                     m_current = reading->current;
                                 if (reading->days)
                                     m_days = *reading->days;
                                 m_error.reset();
                             }
                             schedule(); // the wait before the next fetch follows m_offline
                             emit fetched();
                             done();
                         });
}

// Compares the settings as text, for example "52.5,13.4,C", so "52.50" counts as another place.
// The commas keep the key from being empty, so the initial empty m_readingKey never matches.
QString NeonWeatherWidget::readingKey(const WeatherClient::Settings& settings)
{
    return settings.lat + u',' + settings.lon + u',' + (settings.celsius ? u'C' : u'F');
}

// Hides a reading that does not fit without erasing it: if the settings are switched back before
// another reading is stored, it shows again.
std::optional<WeatherClient::Current> NeonWeatherWidget::current() const
{
    return readingFits() ? m_current : std::nullopt;
}

QList<WeatherClient::Day> NeonWeatherWidget::days() const
{
    return readingFits() ? m_days : QList<WeatherClient::Day>();
}

// Returns two lines without a reading and four with one. paintEvent() indexes the list by
// position, so the order and counts here must match its two branches.
QStringList NeonWeatherWidget::lines() const
{
    const WeatherClient::Settings s = settings();
    QStringList out{s.label.toUpper()};
    const std::optional<WeatherClient::Current> shown = current();
    if (!shown) {
        out << m_error.value_or(QStringLiteral("fetching…"));
        return out;
    }
    out << QString::asprintf("%.0f°", shown->temp) + (s.celsius ? u'C' : u'F');
    out << label(shown->code);
    out << QString::asprintf("WIND %.0f ", shown->wind) + (s.celsius ? QStringLiteral("km/h") : QStringLiteral("mph")) +
               QString::asprintf(" · HUM %.0f%%", shown->hum);
    return out;
}

QSize NeonWeatherWidget::minimumSizeHint() const
{
    // A reading's four lines, the days row and the provider's line under it, whatever shows now, so the
    // slot does not move when the first reading comes.
    const int mono = QFontMetrics(WidgetFonts::mono()).height() + 3;
    // Repeats the heights that paintEvent() steps through, with the same 3 pixel gap after each
    // text line; a change to a font or gap there belongs here too.
    const int text = mono + QFontMetrics(sized(26, true)).height() + 3 + mono + QFontMetrics(sized(10)).height() + 3 +
                     2 * QFontMetrics(sized(10)).height();
    int art = 0;
    for (int code : {0, 3, 61, 95})
        art = std::max(art, int(icon(code).size()) * QFontMetrics(sized(11, true)).height());
    // Icon and text stand side by side, so only the taller counts: text 110, icon 70 and a
    // provider line of 10 give 120. The zero width sets no lower limit, as long lines are elided.
    return {0, std::max(text, art) + QFontMetrics(sized(8)).height()};
}

void NeonWeatherWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const CyberTheme& t = theme();
    const std::optional<WeatherClient::Current> current = this->current();

    // The icon, with its glow.
    const QFont iconFont = sized(11, true);
    const QFontMetrics im(iconFont);
    // Without a reading, the icon for code 0 holds the place and fixes where the text column
    // starts.
    const QStringList art = icon(current ? current->code : 0);
    int artWidth = 0;
    for (const QString& line : art)
        artWidth = std::max(artWidth, im.horizontalAdvance(line));
    // Drawn twice, first into the glow and then sharp on top. It sets its own font because the
    // painter passed in may not be the widget's.
    const auto drawArt = [&](QPainter& painter) {
        painter.setFont(iconFont);
        for (int i = 0; i < art.size(); ++i)
            painter.drawText(QPointF(0, im.ascent() + i * im.height()), art[i]);
    };
    const QRectF artBox(0, 0, artWidth, im.height() * art.size());
    NeonShadow::paint(p, artBox.adjusted(-8, -8, 8, 8), 4, CyberTheme::color(t.secondary, t.glow), drawArt);
    p.setPen(t.secondaryColor());
    drawArt(p);

    // The text column.
    const int x = artWidth + 10;
    // The running top of the next line: text() moves it down, and the days row and provider's line
    // start from where it ends.
    qreal y = 0;
    const auto text = [&](const QString& line, const QFont& font, const QColor& colour) {
        const QFontMetrics m(font);
        p.setFont(font);
        p.setPen(colour);
        // The lower bound of 0 matters when the icon is wider than the panel: width 50 with x 60
        // would otherwise give -10.
        p.drawText(QPointF(x, y + m.ascent()), m.elidedText(line, Qt::ElideRight, std::max(0, width() - x)));
        y += m.height() + 3;
    };
    const QFont mono = WidgetFonts::mono();
    const QStringList shown = lines();
    text(shown[0], mono, ChromeStyle::faded(t.fgColor(), 0.7));
    if (!current) {
        text(shown[1], mono, m_error ? t.alertColor() : ChromeStyle::faded(t.fgColor(), 0.6));
    } else {
        const QFont big = sized(26, true);
        const QFontMetrics bm(big);
        // Must be worked out before text() advances y, so that the glow and the sharp temperature
        // share one baseline.
        const QPointF at(x, y + bm.ascent());
        const QString& temp = shown[1];
        NeonShadow::paint(p, QRectF(x - 12, y - 12, bm.horizontalAdvance(temp) + 24, bm.height() + 24), 6,
                          CyberTheme::color(t.primary, t.glow), [&](QPainter& painter) {
                              painter.setFont(big);
                              painter.drawText(at, temp);
                          });
        text(temp, big, t.primaryColor());
        text(shown[2], mono, t.okColor());
        text(shown[3], sized(10), ChromeStyle::faded(t.fgColor(), 0.7));
    }

    // The days row.
    const QFont dayFont = sized(10);
    const QFontMetrics dm(dayFont);
    // Each column is as wide as its wider line: a name of 18 and a range of 30 give 30, and the
    // next day starts 38 further right.
    qreal dx = x;
    p.setFont(dayFont);
    for (const WeatherClient::Day& day : days()) {
        const QString range = QString::asprintf("%.0f/%.0f", day.hi, day.lo);
        const int w = std::max(dm.horizontalAdvance(day.day), dm.horizontalAdvance(range));
        p.setPen(ChromeStyle::faded(t.fgColor(), 0.6));
        p.drawText(QRectF(dx, y, w, dm.height()), Qt::AlignHCenter | Qt::AlignTop, day.day);
        p.setPen(t.primaryColor());
        p.drawText(QRectF(dx, y + dm.height(), w, dm.height()), Qt::AlignHCenter | Qt::AlignTop, range);
        dx += w + 8;
    }

    // The provider's line, bottom right.
    const QFont tiny = sized(8);
    // With y 80 and day lines of 12, the days row ends at 104. A panel 150 high puts a 10 pixel
    // line at 140; one 100 high would put it at 90, so 104 is used instead.
    p.setFont(tiny);
    p.setPen(ChromeStyle::faded(t.fgColor(), 0.35));
    // Under the days row when the panel is taller than the least it asks for.
    p.drawText(QRect(0, std::max(int(std::ceil(y + 2 * dm.height())), height() - QFontMetrics(tiny).height()), width(),
                     QFontMetrics(tiny).height()),
               Qt::AlignRight | Qt::AlignBottom, attribution);
}

WidgetKindRow NeonWeatherWidget::kindRow()
{
    // Designated initialisers must follow the order in which the struct declares its fields.
    return widgetKindRow<NeonWeatherWidget>({.id = "weather",
                                             .title = "NEON WEATHER",
                                             .category = WidgetCategory::useful,
                                             .symbol = "cloud.sun",
                                             .blurb = "Open-Meteo forecast, ASCII icons"},
                                            NetworkWidgetRules::weather());
}
