/*
 * Draws an equalizer with glow, peak caps, reflection, a scrolling title and scanlines, and paces
 * its own frames. configure() takes in the settings, drops the cached images they outdate and sets
 * the frame rate; each tick then either requests a paint or draws into an offscreen image. Both
 * ways end in drawFrame(), which calls advance() once to read the clock, compute the levels and
 * let the peaks fall. Drawing therefore changes state: an extra frame moves the peaks and the
 * clock reading too. The bar fill, reflections and title image are kept between frames and rebuilt
 * when colour, title, size or scale requires it.
 */
#include "ui/media/EQView.h"

#include "core/base/Graphemes.h"
#include "core/base/TimelineEpoch.h"
#include "core/media/AudioViz.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WindowVisibility.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Band k of `count` for bar i of n.
size_t bandFor(int i, int n, size_t count)
{
    // Bar 5 of 24 over 8 bands gives 40 / 24 = 1. The caller must rule out a count of 0, since
    // count - 1 would wrap to a huge index.
    const size_t k = size_t(i) * count / size_t(n);
    return std::min(k, count - 1);
}

// Measuring and drawing share this one font, so the measured width matches the text as drawn.
QFont marqueeFont()
{
    static const QFont font = ChromeStyle::mono(11, QFont::DemiBold);
    return font;
}

} // namespace

// Reads like "12/ticks30/fps20.0/cfg2/assumefalse", the first number being the frames drawn. The
// rate is the one noted by the last configure(), not the timer's present one.
QString EQView::diagnostics() const
{
    return QString::number(draws) + QStringLiteral("/ticks") + QString::number(ticks) + QStringLiteral("/fps") +
           QString::number(lastFPS, 'f', 1) + QStringLiteral("/cfg") + QString::number(configs) +
           QStringLiteral("/assume") +
           (windowAssumedVisible(window()->windowHandle()) ? QStringLiteral("true") : QStringLiteral("false"));
}

EQView::EQView(QWidget* parent) : EQView([] { return timelineSeconds(); }, QRandomGenerator::global(), parent) {}

// m_last is initialised by calling m_clock, so the clock must be declared before it in the class;
// the parameter has been moved from by then. The generator is used through its pointer on later
// frames and must outlive the view.
EQView::EQView(Clock clock, QRandomGenerator* random, QWidget* parent)
    : QWidget(parent), m_clock(std::move(clock)), m_random(random), m_primary(QColor(0xAF, 0x52, 0xDE)),
      m_secondary(QColor(0xFF, 0x2D, 0x55)), m_peaks(barCount, 0.0), m_last(m_clock()), m_timer(new Poller(this))
{
    // Clicks and hovers belong to whatever the panel lays over the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_timer->setFromStart(true);
}

EQView::~EQView() = default;

void EQView::configure(const NeonEQ& eq)
{
    // The comparisons need the old values, so the caches are dropped before the members are
    // overwritten. The primary colour is in all three pictures, the title in the marquee alone.
    const QColor primary = eq.theme.primaryColor();
    if (eq.title != m_title || primary != m_primary) {
        m_hasMarquee = false;
        m_marqueeImage = QImage();
    }
    const QColor secondary = eq.theme.secondaryColor();
    if (primary != m_primary || secondary != m_secondary) {
        m_barFill = QImage();
        m_reflections.clear();
    }
    m_primary = primary;
    m_secondary = secondary;
    m_title = eq.title;
    m_playing = eq.playing;
    m_mic = eq.mic;
    m_active = eq.active;
    ++configs;
    // Must follow the assignments above, because the rate is worked out from m_active, m_playing
    // and m_mic.
    syncTimer();
    lastFPS = m_fps;
    update();
}

// Clearing m_fps matters as much as stopping the poller: syncTimer() returns early on an unchanged
// rate, so a stale 20 would leave the view frozen when it is shown again.
void EQView::stop()
{
    m_fps = 0;
    m_timer->poll(1.0, false, {}, std::function<void()>{});
}

// A system source that is silent or still starting counts as live, so it already gets the full
// frame rate.
bool EQView::isLive(const QString& state)
{
    return state == u"mic" || state == u"system" || state == u"system-silent" || state == u"system-starting";
}

// Being hidden or inactive overrides everything else. Otherwise playback or a live source gives 20
// frames a second, one every 50 ms, and the idle wave gets by with 8, one every 125 ms.
double EQView::frameRate(bool shown, bool active, bool playing, const QString& state)
{
    if (!shown || !active)
        return 0;
    if (playing)
        return 20;
    return isLive(state) ? 20 : 8;
}

void EQView::syncTimer()
{
    const double rate = frameRate(isVisible(), m_active, m_playing, sourceState());
    // An unchanged rate leaves the running poller alone, so repeated configure() calls do not
    // restart it.
    if (rate == m_fps)
        return;
    m_fps = rate;
    if (rate <= 0) {
        stop();
        return;
    }
    // The poller skips frames while the window is hidden or not exposed, and starts again on its own.
    m_timer->poll(1.0 / rate, true, QString::number(rate), [this] { tick(); });
}

void EQView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncTimer();
}

void EQView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stop();
}

void EQView::tick()
{
    ++ticks;
    // Without a native window the tick is counted but nothing is drawn.
    if (!window()->windowHandle())
        return;
    if (windowAssumedVisible(window()->windowHandle())) {
        // Here the frame goes into m_perfRep and no paint is requested, yet the peaks and the draw
        // count advance as in a painted frame.
        perfRender();
        return;
    }
    update();
}

// Peaks fall 0.6 a second: 0.03 over a 50 ms frame. The cap of 0.2 s limits one step to 0.12 after
// a long pause, and a clock that runs backwards gives 0, so peaks never rise from it.
double EQView::decay(double dt)
{
    return dt >= 0 ? std::min(dt, 0.2) * 0.6 : 0.0;
}

// The source state is tested before `playing`, so real bands win over the synthetic pattern. Any
// other state, the empty one included, falls through to the synthetic levels.
QList<double> EQView::levels(double t, int n, bool playing, const QString& state, std::span<const float> system,
                             std::span<const float> mic, QRandomGenerator& random)
{
    QList<double> out;
    if (n <= 0)
        return out;
    out.reserve(n);
    if (state == u"system" || state == u"system-silent" || state == u"system-starting") {
        const double d = n > 2 ? double(n - 1) : 1.0;
        for (int i = 0; i < n; ++i) {
            // A slow wave between 0.03 and 0.08 keeps the bars moving when the bands are quiet or
            // empty; a louder band replaces it.
            const double floor = (std::sin(1.2 * t + 6.0 * i / d) + 1) * 0.025 + 0.03;
            const double band = system.empty() ? 0.0 : double(system[bandFor(i, n, system.size())]);
            out.push_back(std::max(band, floor));
        }
        return out;
    }
    // Microphone bands get no such floor: an empty array gives flat zeros.
    if (state == u"mic") {
        for (int i = 0; i < n; ++i)
            out.push_back(mic.empty() ? 0.0 : double(mic[bandFor(i, n, mic.size())]));
        return out;
    }
    const double pi = std::numbers::pi;
    // The high powers narrow the cosine to short beats. The kick peaks at whole seconds and lifts
    // the left bars, fading out by D = 0.45; the hat peaks half a second later and lifts the bars
    // right of D = 0.55.
    const double kick = std::pow(std::max(std::cos(2 * pi * t), 0.0), 8);
    const double hat = std::pow(std::max(std::cos(2 * pi * t + pi), 0.0), 12);
    for (int i = 0; i < n; ++i) {
        const double D = n > 1 ? double(i) / double(n - 1) : 0.0;
        if (playing) {
            const double noise = random.bounded(0.12) - 0.06;
            // At t = 0 the first bar gets 0.35 + 0.55 = 0.90, give or take 0.06 of noise. The
            // clamp below keeps a bar visible and within the drawing height.
            const double raw = (1 - 0.35 * D) * (std::sin(0.7 * t + 3 * D) * std::sin(2.3 * t + 9 * D) * 0.25 + 0.35) +
                               0.55 * kick * std::max(1 - 2.2 * D, 0.0) + 2 * 0.4 * hat * std::max(D - 0.55, 0.0) +
                               noise;
            out.push_back(std::clamp(raw, 0.04, 1.0));
        } else {
            // The idle wave stays between 0.06 and 0.16 and draws no random numbers.
            out.push_back((std::sin(1.2 * t + 6 * D) + 1) * 0.05 + 0.06);
        }
    }
    return out;
}

QString EQView::sourceState() const
{
    return m_mic ? m_mic->state() : QString();
}

QList<double> EQView::levels(double t, int n)
{
    if (!m_mic)
        return levels(t, n, m_playing, {}, {}, {}, *m_random);
    const AudioViz::Levels& system = m_mic->systemBands();
    const AudioViz::Levels& bands = m_mic->bands();
    // The spans borrow the arrays bound above rather than copying them, so those must stay alive
    // and unchanged until the call returns.
    return levels(t, n, m_playing, m_mic->state(), std::span<const float>(system.constData(), size_t(system.size())),
                  std::span<const float>(bands.constData(), size_t(bands.size())), *m_random);
}

QList<double> EQView::advance()
{
    const double now = m_clock();
    const QList<double> lv = levels(now, int(m_peaks.size()));
    const double fall = decay(now - m_last);
    m_last = now;
    for (qsizetype i = 0; i < m_peaks.size(); ++i)
        m_peaks[i] = std::max(lv[i], m_peaks[i] - fall);
    return lv;
}

qreal EQView::backingScale() const
{
    const QWindow* handle = window()->windowHandle();
    // Before the native window exists a scale of 2 is assumed; drawFrame() renders the title image
    // again if the real one differs.
    return handle ? handle->devicePixelRatio() : 2.0;
}

void EQView::buildMarquee()
{
    // A player may send any length of title; the glowing picture of it must stay small.
    QString title = m_title;
    if (title.size() > maxTitle) {
        const QString cut = Graphemes::prefix(title, maxTitle);
        // The ellipsis is added only if the cut really shortened the title.
        if (cut.size() < title.size())
            title = cut + QStringLiteral("…");
    }
    m_marqueeText = QStringLiteral("♪ ") + title.toUpper() + QStringLiteral("   ✦   ");
    const QFontMetricsF metrics(marqueeFont());
    // The width is both the divisor of the scroll offset and the step of the drawing loop, so at
    // zero that loop would never end.
    m_marqueeW = std::max<qreal>(metrics.horizontalAdvance(m_marqueeText), 1);
    m_marqueeAscent = metrics.ascent();
    m_marqueeDescent = metrics.descent();
    m_marqueeImage = QImage();
    m_hasMarquee = true;
}

// The glowing text is blurred once into an image at the screen's scale; frames only copy it.
void EQView::renderMarqueeImage(qreal scale)
{
    // The 12 extra points are a margin of 6 on each side for the glow. A text 200 wide and 14 high
    // at scale 2 needs 424 × 52 pixels.
    const QSize pixels(int(std::lround(scale * (m_marqueeW + 12))),
                       int(std::lround(scale * (m_marqueeAscent + m_marqueeDescent + 12))));
    m_marqueeScale = scale;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        m_marqueeImage = QImage();
        return;
    }
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the member.
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(marqueeFont());
        const QPointF baseline(6, 6 + m_marqueeAscent);
        const QRectF bounds(0, 0, m_marqueeW + 12, m_marqueeAscent + m_marqueeDescent + 12);
        NeonShadow::paint(p, bounds, 4, m_primary, [&](QPainter& mask) {
            mask.setFont(marqueeFont());
            mask.setPen(Qt::black);
            mask.drawText(baseline, m_marqueeText);
        });
        p.setPen(m_primary);
        p.drawText(baseline, m_marqueeText);
    }
    m_marqueeImage = std::move(image);
}

void EQView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawFrame(p, width(), height());
}

void EQView::perfRender()
{
    const QSize size = this->size();
    const qreal scale = backingScale();
    const QSize pixels(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)));
    if (m_perfRep.size() != pixels) {
        m_perfRep = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_perfRep.setDevicePixelRatio(scale);
    }
    // Covers a view of zero size as well as a failed allocation.
    if (m_perfRep.isNull())
        return;
    m_perfRep.fill(Qt::transparent);
    QPainter p(&m_perfRep);
    drawFrame(p, std::max(size.width(), 1), std::max(size.height(), 1));
}

namespace {

// The union of rectangles that share one bottom edge, as side-by-side columns that do not overlap, so a
// translucent fill covers every point once.
QList<QRectF> skyline(const QList<QRectF>& rects, double bottom)
{
    QList<double> edges;
    for (const QRectF& r : rects) {
        edges << r.left() << r.right();
    }
    std::sort(edges.begin(), edges.end());
    QList<QRectF> out;
    // Between two neighbouring edges a rectangle covers the whole column or none of it, so the
    // highest top among those covering it is enough. Spans 0–10 with top 5 and 8–18 with top 3
    // give columns 0–8, 8–10 and 10–18 with tops 5, 3 and 3; gaps give no column.
    for (qsizetype k = 0; k + 1 < edges.size(); ++k) {
        const double left = edges[k];
        const double right = edges[k + 1];
        if (right <= left)
            continue;
        double top = bottom;
        for (const QRectF& r : rects)
            if (r.left() <= left && r.right() >= right)
                top = std::min(top, r.top());
        if (top < bottom)
            out << QRectF(left, top, right - left, bottom - top);
    }
    return out;
}

// Qt's raster engine hands a fill of more than about 96 rows to its thread pool and waits for it; at
// this size the hand-off costs the GUI thread more than the fill itself. Strips of 64 device rows stay
// on this thread.
template <typename Draw> void inStrips(const QRectF& r, qreal scale, Draw draw)
{
    // The step is in points: at scale 2 it is 32, so a height of 100 is drawn as 32, 32, 32 and 4.
    const double step = 64 / scale;
    for (double y = r.top(); y < r.bottom(); y += step)
        draw(QRectF(r.left(), y, r.width(), std::min(step, r.bottom() - y)));
}

} // namespace

const QImage& EQView::barFill(QSize size, qreal scale)
{
    const QSize pixels = size * scale;
    // Colours are not part of this test; configure() must clear the image when they change.
    if (m_barFill.size() != pixels || m_barFill.devicePixelRatio() != scale) {
        m_barFill = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_barFill.setDevicePixelRatio(scale);
        m_barFill.fill(Qt::transparent);
        QPainter p(&m_barFill);
        const double baseline = 0.72 * size.height();
        QLinearGradient fill(0, baseline, 0, 6);
        fill.setColorAt(0, m_secondary);
        fill.setColorAt(0.5, m_primary);
        fill.setColorAt(1, QColor::fromRgbF(0.7f, 1, 1, 1));
        p.fillRect(QRectF(0, 6, size.width(), baseline - 6), fill);
    }
    return m_barFill;
}

const QImage& EQView::reflection(int widthPx, int heightPx, qreal scale)
{
    // Width fills the upper 32 bits and height the lower, so 10 × 20 and 20 × 10 stay apart. Scale
    // and colour are not in the key, and a change of either empties the cache.
    const quint64 key = (quint64(quint32(widthPx)) << 32) | quint32(heightPx);
    if (m_reflectionScale != scale) {
        m_reflections.clear();
        m_reflectionScale = scale;
    }
    auto found = m_reflections.find(key);
    if (found == m_reflections.end()) {
        // Bar heights change from frame to frame and bring new sizes, so the cache is emptied once
        // it passes 512 images. This happens before the insert, which keeps the returned reference
        // valid; a later call may invalidate it.
        if (m_reflections.size() > 512)
            m_reflections.clear();
        QImage image(widthPx, heightPx, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QLinearGradient mirror(0, 0, 0, heightPx);
        mirror.setColorAt(0, ChromeStyle::faded(m_primary, 0.35));
        mirror.setColorAt(1, ChromeStyle::faded(m_primary, 0));
        p.fillRect(image.rect(), mirror);
        p.end();
        // The gradient is laid out in device pixels, so the ratio is set only after painting; set
        // earlier, it would stretch the gradient past the image.
        image.setDevicePixelRatio(scale);
        found = m_reflections.insert(key, image);
    }
    return *found;
}

void EQView::drawFrame(QPainter& p, double W, double H)
{
    ++draws;
    const QList<double> lv = advance();
    const int n = int(m_peaks.size());
    const qreal scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Edges fall on device pixels, so nothing needs antialiasing and every fill is a plain span.
    const auto snap = [scale](double v) { return std::round(v * scale) / scale; };
    // Both edges are rounded, not the width, so columns that share an edge still meet without a
    // gap or overlap.
    const auto snapped = [&](const QRectF& r) {
        const double left = snap(r.left());
        const double top = snap(r.top());
        return QRectF(left, top, snap(r.right()) - left, snap(r.bottom()) - top);
    };

    const double baseline = snap(0.72 * H);
    // A level of 1 reaches up to y = 6, where the bar gradient ends. With H = 100 the baseline is
    // 72 and h is 66, so a level of 0.5 gives a bar 33 high.
    const double h = 0.72 * H - 6;
    const double step = W / n;
    QList<QRectF> bars;
    bars.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double height = h * lv[i];
        bars.push_back(QRectF(step * i + 1.5, baseline - height, step - 3, height));
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);

    // Glow: three widening halos.
    struct Halo {
        double grow;
        double alpha;
    };
    for (const Halo halo : {Halo{4, 0.07}, Halo{2.5, 0.10}, Halo{1.2, 0.16}}) {
        // Bars stand 3 points apart, so the halos grown by 4 and 2.5 overlap their neighbours;
        // skyline() merges them, or the overlaps would show as brighter stripes.
        QList<QRectF> grown;
        for (const QRectF& bar : bars)
            if (bar.height() > 0.5)
                grown << snapped(bar.adjusted(-halo.grow, -halo.grow, halo.grow, halo.grow));
        const QColor color = ChromeStyle::faded(m_primary, halo.alpha);
        for (const QRectF& column : skyline(grown, snap(baseline + halo.grow)))
            inStrips(column, scale, [&](const QRectF& strip) { p.fillRect(strip, color); });
    }

    // Bars: one gradient from the baseline to the top, so a short bar shows only its lower part.
    const QImage& fill = barFill(QSize(int(std::ceil(W)), int(std::ceil(H))), scale);
    for (const QRectF& bar : bars) {
        const QRectF r = snapped(bar);
        if (r.height() > 0 && r.width() > 0)
            inStrips(r, scale, [&](const QRectF& strip) {
                // The target is in points but the source rectangle is in image pixels, hence the
                // scale. Each bar copies the part of the shared fill that lies at its own
                // position.
                p.drawImage(strip, fill, QRectF(strip.topLeft() * scale, strip.size() * scale));
            });
    }

    // Peak caps.
    const QColor cap = ChromeStyle::faded(Qt::white, 0.9);
    for (int i = 0; i < n; ++i)
        p.fillRect(snapped(QRectF(bars[i].x(), baseline - h * m_peaks[i] - 3, bars[i].width(), 2)), cap);

    // Reflection.
    for (const QRectF& bar : bars) {
        // The mirror is 0.45 of the bar, limited to the space under the baseline: with H = 100, a
        // bar of 66 gives 28 instead of 29.7.
        const double e = std::min(0.45 * bar.height(), H - baseline);
        if (e <= 0.5)
            continue;
        const QRectF r = snapped(QRectF(bar.x(), baseline + 2, bar.width(), e));
        const int wPx = int(std::lround(r.width() * scale));
        const int hPx = int(std::lround(r.height() * scale));
        if (wPx > 0 && hPx > 0) {
            const QImage& image = reflection(wPx, hPx, scale);
            inStrips(r, scale, [&](const QRectF& strip) {
                // The source is measured from the reflection's own corner, since each image holds
                // a single bar.
                p.drawImage(strip, image, QRectF((strip.topLeft() - r.topLeft()) * scale, strip.size() * scale));
            });
        }
    }

    p.fillRect(snapped(QRectF(0, baseline, W, 1)), ChromeStyle::faded(m_primary, 0.6));

    // Marquee, tied to the clock at 30 points a second.
    if (!m_hasMarquee)
        buildMarquee();
    const qreal s = backingScale();
    if (m_marqueeImage.isNull() || m_marqueeScale != s)
        renderMarqueeImage(s);
    const double t = m_last;
    // The offset runs from 0 down to minus one text width. At t = 10 with a width of 200 it is
    // -100, and copies at -100, 100 and so on fill the view without a seam.
    double x = -std::fmod(30 * t, m_marqueeW);
    const double yb = H - 10 + (m_marqueeAscent - m_marqueeDescent) / 2;
    if (!m_marqueeImage.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const double top = std::round(s * (yb - m_marqueeAscent - 6)) / s;
        while (x < W) {
            // Takes off the 6-point margin of the image and rounds to whole device pixels, as
            // smoothing is off.
            p.drawImage(QPointF(std::round(s * (x - 6)) / s, top), m_marqueeImage);
            x += m_marqueeW;
        }
    } else {
        // No image could be had (out of memory): the text without its glow, which would cost a blur a frame.
        p.setFont(marqueeFont());
        p.setPen(m_primary);
        for (; x < W; x += m_marqueeW)
            p.drawText(QPointF(x, yb), m_marqueeText);
    }

    // Scanlines over everything: one dark line every 3 points.
    const QColor scan(0, 0, 0, int(std::lround(0.28 * 255)));
    // Drawn last, so the title is striped too. At a scale of 1.5 the snapped lines are one or two
    // device pixels thick.
    for (double y = 0; y < H; y += 3)
        p.fillRect(snapped(QRectF(0, y, W, 1)), scan);
}
