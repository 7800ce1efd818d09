/*
 * Draws a clock, the date, CPU and memory figures and the host name in a column, with an optional
 * extra section below. sample() reads the sampler into m_figures, refresh() writes them to the
 * labels, and sample() then sets the poll for the next entry of the timeline. refresh() takes no
 * samples itself, so theme, clock style and context changes can call it between samples.
 * syncExtra() builds, replaces or removes the section, and theme, session and context are passed
 * on to it by hand.
 */
#include "ui/system/SystemStatsWidget.h"

#include "core/drawer/ClockStyle.h"
#include "core/shell/DisplayHostName.h"
#include "core/system/SystemStatsText.h"
#include "core/system/SystemWidgetRules.h"
#include "platform/Defaults.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/network/NetSection.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/ElidedLine.h"
#include "ui/widgetkit/FrameClock.h"
#include "ui/widgetkit/Poller.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QTimeZone>
#include <QVBoxLayout>

// The big clock: text in the theme's primary over a glow of the same colour.
class ClockFace : public QWidget {
public:
    explicit ClockFace(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

    void set(const QString& text, const QFont& font, const QColor& color, double glow)
    {
        // refresh() also runs when nothing on the clock has changed; leaving early then keeps the
        // glow and saves a repaint.
        if (text == m_text && font == m_font && color == m_color && glow == m_glow)
            return;
        // Only the font changes the height, so a ticking second repaints without a new layout
        // pass.
        const bool resized = font != m_font;
        // The kept glow is of the old text.
        if (text != m_text)
            m_shadow = NeonShadow::Cache();
        m_text = text;
        m_font = font;
        m_color = color;
        m_glow = glow;
        if (resized)
            updateGeometry();
        update();
    }
    const QString& text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_font);
        return {metrics.horizontalAdvance(m_text) + 12, metrics.height() + 4};
    }
    // A width of 0 lets the slot be narrower than the text, while the height stays that of the
    // font.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QRectF area(0, 0, width(), height());
        QColor shadow = m_color;
        // setAlphaF() takes values from 0 to 1, so a glow of 1.4 is drawn as 1.
        shadow.setAlphaF(float(std::clamp(m_glow, 0.0, 1.0)));
        const auto shape = [this, area](QPainter& painter) {
            painter.setFont(m_font);
            painter.setPen(Qt::black);
            painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_text);
        };
        // The glow is blurred anew each second: only around the text, not across the whole slot's width.
        const QRectF text =
            QFontMetricsF(m_font).boundingRect(area, Qt::AlignLeft | Qt::AlignVCenter, m_text).adjusted(-4, -4, 4, 4);
        m_shadow.paint(p, text, 6, shadow, shape);
        p.setFont(m_font);
        p.setPen(m_color);
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_glow = 0;
    NeonShadow::Cache m_shadow;
};

namespace {

QLabel* line(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(WidgetFonts::mono());
    // The text's width is ignored, so a long line cannot force the panel wider.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

// A timer may fire a little early; this much early still counts as the entry it was set for.
double tolerance(double interval)
{
    // An interval of 1 second gives 0.06 seconds; from about 1.7 seconds up the cap holds, so 5
    // seconds gives 0.1 and not 0.3.
    return std::min(0.06 * interval, 0.1);
}

} // namespace

SystemStatsWidget::SystemStatsWidget(const CyberTheme& theme, ExtraSection section, QWidget* parent)
    : CyberWidget(theme, parent), m_section(std::move(section)), m_poller(new Poller(this)),
      m_column(new QVBoxLayout(this)), m_clock(new ClockFace(this)), m_date(line(this)), m_cpu(line(this)),
      m_self(line(this)), m_mem(line(this)), m_host(new ElidedLine(Qt::ElideRight, WidgetFonts::mono(), this))
{
    // The seconds land on a beat the drawer's animations wake for anyway, and repaint in their turn.
    m_poller->setOnFrames(FrameClock::drawerFrameMs);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    for (QWidget* item : {static_cast<QWidget*>(m_clock), static_cast<QWidget*>(m_date), static_cast<QWidget*>(m_cpu),
                          static_cast<QWidget*>(m_self), static_cast<QWidget*>(m_mem), static_cast<QWidget*>(m_host)})
        m_column->addWidget(item);
    m_column->addStretch(1);

    // The bases are set on arrival, so the first figures over a real interval come with the next sample.
    m_figures.now = QDateTime::currentDateTime();
    m_sampler.cpu();
    m_sampler.processCPU();
    m_figures.mem = m_sampler.memory();
    m_figures.host = DisplayHostName::cached();

    // Needs the host line in the column already, as the section is inserted right after it.
    syncExtra();
    refresh();
    sync();
}

SystemStatsWidget::~SystemStatsWidget() = default;

void SystemStatsWidget::defaultChanged(const QString& key)
{
    if (key == ClockStyle::key)
        refresh();
}

double SystemStatsWidget::interval() const
{
    return SystemStatsText::interval(context().widgetConfig);
}

bool SystemStatsWidget::h24() const
{
    return ClockStyle::is24h(defaults());
}

void SystemStatsWidget::sync()
{
    const double every = interval();
    // The third argument is made from the interval, here and in sample(), so it changes only with
    // the setting and not with each wait.
    m_poller->poll(every, context().widgetsActive, QString::number(every), [this] { sample(); });
}

void SystemStatsWidget::sample()
{
    const double every = interval();
    // Universal time for the arithmetic; the zone is looked up once, for the time and date shown.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime entry = SystemStatsText::entry(now, every, tolerance(every));
    // The time shown is the entry's, not the moment the sample ran.
    m_figures.now = entry.toLocalTime();
    m_figures.cpu = m_sampler.cpu();
    m_figures.mem = m_sampler.memory();
    // While the line is switched off its figure is not sampled and keeps its last value.
    if (SystemStatsText::showsSelfCPU(context().widgetConfig))
        m_figures.selfCPU = m_sampler.processCPU();
    refresh();
    // The next sample lands on the next entry of the timeline, not one interval after this one ended.
    const double wait = double(SystemStatsText::untilNext(now, entry, every)) / 1000.0;
    // untilNext() gives milliseconds and the poll takes seconds, so 850 becomes 0.85. Each sample
    // sets up the next one this way; sync() only starts the chain or takes up a changed context.
    m_poller->poll(wait, context().widgetsActive, QString::number(every), [this] { sample(); });
}

void SystemStatsWidget::present(const Figures& figures)
{
    // The next sample() overwrites the time, CPU and memory given here, while the host stays.
    m_figures = figures;
    refresh();
}

void SystemStatsWidget::themeChanged()
{
    if (m_extra)
        m_extra->setTheme(theme());
    refresh();
}

void SystemStatsWidget::contextChanged()
{
    syncExtra();
    refresh();
    sync();
}

void SystemStatsWidget::sessionChanged()
{
    if (m_extra)
        m_extra->setSession(&session());
}

void SystemStatsWidget::syncExtra()
{
    const bool wanted = SystemStatsText::showsExtra(context().widgetConfig) && m_section;
    // A section holds on to the shared objects it was built with.
    if (!wanted || (m_extra && m_extraServices != context().services)) {
        // Also reached when the section is no longer wanted. With changed services, control goes
        // on to the build below, which relies on m_extra reading as null once its widget is
        // deleted.
        delete m_extra;
        if (!wanted)
            return;
    }
    if (!m_extra) {
        std::unique_ptr<CyberWidget> section = m_section(theme(), context().widgetConfig, context().services);
        // No section is kept here, so the next context change asks for one again.
        if (!section)
            return;
        m_extraServices = context().services;
        m_extra = section.release();
        m_extra->setParent(this);
        m_extra->setSession(&session());
        m_column->insertWidget(m_column->indexOf(m_host) + 1, m_extra);
    }
    // Reached by a kept section too, so a new configuration arrives without a rebuild.
    m_extra->setContext(context());
}

void SystemStatsWidget::refresh()
{
    using namespace SystemStatsText;
    const CyberTheme& t = theme();
    const Figures& f = m_figures;
    const bool clock24 = h24();

    // The 24-hour clock is set in 30 and the other in 26, so switching the style changes the font
    // and makes ClockFace ask for a new layout.
    m_clock->set(ClockStyle::formatter(clockPattern(clock24), QTimeZone::systemTimeZone())->string(f.now),
                 ChromeStyle::mono(clock24 ? 30 : 26, QFont::Bold), t.primaryColor(), t.glow);

    m_date->setText(dateLine(f.now));
    ChromeStyle::setTextColor(m_date, CyberTheme::color(t.fg, 0.7));

    m_cpu->setText(cpuLine(f.cpu));
    ChromeStyle::setTextColor(m_cpu, toneColor(cpuTone(f.cpu)));

    const bool self = showsSelfCPU(context().widgetConfig);
    // A hidden line takes no room in the column, and selfCPUText() gives an empty string for it.
    m_self->setVisible(self);
    m_self->setText(selfCPULine(f.selfCPU));
    ChromeStyle::setTextColor(m_self, toneColor(selfCPUTone(f.selfCPU)));

    m_mem->setText(memLine(f.mem.used, f.mem.total));
    ChromeStyle::setTextColor(m_mem, toneColor(memTone(f.mem.used, f.mem.total)));

    m_host->setText(hostLine(f.host));
    m_host->setColor(t.secondaryColor());
}

QString SystemStatsWidget::clockText() const
{
    return m_clock->text();
}

QString SystemStatsWidget::dateText() const
{
    return m_date->text();
}

QString SystemStatsWidget::cpuText() const
{
    return m_cpu->text();
}

QString SystemStatsWidget::selfCPUText() const
{
    return m_self->isHidden() ? QString() : m_self->text();
}

QString SystemStatsWidget::memText() const
{
    return m_mem->text();
}

QString SystemStatsWidget::hostText() const
{
    return m_host->text();
}

namespace {

// The stats panel with the network section under its figures.
class StatsWithNetworkWidget : public SystemStatsWidget {
public:
    // Hands the section's builder to the base, which calls it only when the configuration shows
    // the extra.
    explicit StatsWithNetworkWidget(const CyberTheme& theme) : SystemStatsWidget(theme, &NetSection::forStats) {}
};

} // namespace

WidgetKindRow SystemStatsWidget::kindRow()
{
    // The row names the subclass because SystemStatsWidget has no section of its own unless one is
    // passed in.
    return widgetKindRow<StatsWithNetworkWidget>({.id = "stats",
                                                  .title = "SYS STATS",
                                                  .category = WidgetCategory::useful,
                                                  .symbol = "cpu",
                                                  .blurb = "Clock + live CPU / memory"},
                                                 SystemWidgetRules::stats());
}
