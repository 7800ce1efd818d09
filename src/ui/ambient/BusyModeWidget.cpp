/*
 * Drives a made-up activity feed and shows it between a title row and a footer row. m_feed holds
 * the state: the poller calls loopTick(), which wakes the feed, refreshes the view if something
 * came of it and asks for the next tick. refresh() hands the feed's data to whichever of the two
 * body widgets the style needs and repaints the title and footer only when their content differs
 * from what was last recorded. The first show boots the feed, and a changed settings key boots it
 * again.
 */
#include "ui/ambient/BusyModeWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "ui/ambient/BusyLines.h"
#include "ui/ambient/PackageInstallView.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/widgetkit/FrameClock.h"
#include "ui/widgetkit/LinearProgress.h"
#include "ui/widgetkit/Poller.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double kSpacing = 4;
constexpr double kFooterGap = 6;

// Built at the first call and then kept, since measuring and painting the title row both ask for
// it.
const QFont& titleFont()
{
    static const QFont font = ChromeStyle::mono(10, QFont::Bold);
    return font;
}

const QFont& statusFont()
{
    static const QFont font = ChromeStyle::mono(10);
    return font;
}

BusyFeed::Time now()
{
    // The clock's own tick may be finer than the feed's, and chrono converts to a coarser one only
    // through an explicit cast.
    return std::chrono::time_point_cast<BusyFeed::Time::duration>(BusyFeed::Time::clock::now());
}

} // namespace

BusyModeWidget::BusyModeWidget(const CyberTheme& theme, QWidget* parent)
    : CyberWidget(theme, parent), m_feed(now()), m_lines(new BusyLines({}, {}, lineHeight, this)),
      m_packages(new PackageInstallView(theme, m_feed.pkgs, {}, rowHeight, this)), m_poller(new Poller(this))
{
    setMinimumHeight(80);
    // The style is looked up in the feed each time a row is coloured, so a boot into another style
    // or a new theme needs no new callback.
    m_lines->setColor([this](const QString& text, bool isLast) { return lineColor(m_feed.style, text, isLast); });
    // A step every few frames, painted with the drawer's other animations rather than on a wake of its own.
    m_poller->setOnFrames(FrameClock::drawerFrameMs);
    m_packages->hide();
    // Recorded before the first context change, so that only a real difference counts as a change
    // of settings.
    m_settingsKey = BusyFeed::settingsKey(context().widgetConfig, context().widgetSlotIndex);
    themeChanged();
}

BusyModeWidget::~BusyModeWidget() = default;

BusyStyleResolution BusyModeWidget::resolved() const
{
    // Resolved from the context at each call and not stored, so a changed setting shows without a
    // boot. The feed's own m_feed.style is what the rows are coloured by.
    return BusyStyle::resolve(context().widgetConfig, context().widgetSlotIndex);
}

double BusyModeWidget::speed() const
{
    return BusyFeed::readSpeed(context().widgetConfig);
}

double BusyModeWidget::pace() const
{
    return BusyFeed::pace(resolved().seed, speed());
}

void BusyModeWidget::boot()
{
    // Resolved once, so that the style and the seed handed to the feed come from the same reading
    // of the settings.
    const BusyStyleResolution resolution = resolved();
    const BusyFeed::Time at = now();
    m_feed.boot(resolution.style, resolution.seed, speed(), at);
    m_booted = true;
    refresh();
}

void BusyModeWidget::step(BusyFeed::Time at)
{
    // Unlike loopTick(), this steps the feed at the time given and refreshes without asking
    // whether a step is due.
    m_feed.step(at, resolved().style, pace());
    refresh();
}

void BusyModeWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    // A widget hidden and shown again keeps its feed; only the first show goes on to boot.
    if (m_booted)
        return;
    // Boot comes first because the draw below is taken from the feed's own generator. A draw of
    // 0.4 puts the first step 0.2 s from now.
    boot();
    // On first appearance the first step comes within half a second.
    m_feed.nextAt = now() + std::chrono::duration_cast<BusyFeed::Time::duration>(
                                std::chrono::duration<double>(0.5 * m_feed.rng.unit()));
    schedule();
}

void BusyModeWidget::contextChanged()
{
    const QString key = BusyFeed::settingsKey(context().widgetConfig, context().widgetSlotIndex);
    // Before the first show a change only updates the key, as the boot in showEvent() reads the
    // settings that hold by then. Other context changes, such as the slot turning active, keep the
    // feed and just refresh and reschedule.
    if (key != m_settingsKey) {
        m_settingsKey = key;
        if (m_booted)
            boot();
    }
    refresh();
    schedule();
}

void BusyModeWidget::schedule()
{
    // The wait is asked of the feed at every call, so it can differ from one tick to the next.
    m_poller->poll(m_feed.sleepFor(now()), context().widgetsActive, m_settingsKey, [this] { loopTick(); });
}

void BusyModeWidget::loopTick()
{
    // While the slot is inactive wake() is not called at all, so the feed stands still. The next
    // poll is asked for either way, whether or not this tick changed anything.
    if (m_booted && context().widgetsActive && m_feed.wake(now(), resolved().style, pace()))
        refresh();
    schedule();
}

void BusyModeWidget::themeChanged()
{
    // The package view gets the install tint whatever the current style is, since install is the
    // one style that shows it.
    m_packages->setTheme(theme(), barTint(BusyStyle::install));
    refresh();
    update();
}

QColor BusyModeWidget::colorOf(BusyFeed::Role role, double opacity) const
{
    const CyberTheme& t = theme();
    switch (role) {
    case BusyFeed::Role::fg:
        return CyberTheme::color(t.fg, opacity);
    case BusyFeed::Role::primary:
        return CyberTheme::color(t.primary, opacity);
    case BusyFeed::Role::secondary:
        return CyberTheme::color(t.secondary, opacity);
    case BusyFeed::Role::ok:
        return CyberTheme::color(t.ok, opacity);
    case BusyFeed::Role::alert:
        return CyberTheme::color(t.alert, opacity);
    case BusyFeed::Role::warning:
        return CyberTheme::color(t.warning, opacity);
    case BusyFeed::Role::muted:
        return CyberTheme::color(t.muted, opacity);
    }
    // Reached only by a value outside the roles above, which is drawn in the plain foreground
    // colour.
    return CyberTheme::color(t.fg, opacity);
}

QColor BusyModeWidget::lineColor(BusyStyle style, const QString& text, bool isLast) const
{
    // The feed names a role and an opacity and knows no colours; the theme supplies them here, so
    // a theme change recolours the lines already shown.
    const BusyFeed::Tint tint = BusyFeed::lineColor(style, text, isLast);
    return colorOf(tint.role, tint.opacity);
}

QColor BusyModeWidget::barTint(BusyStyle style) const
{
    return colorOf(BusyFeed::barTint(style));
}

QString BusyModeWidget::titleText() const
{
    return resolved().style.title().toUpper();
}

QString BusyModeWidget::footerWord() const
{
    return BusyFeed::footerWord(resolved().style);
}

bool BusyModeWidget::showsPackages() const
{
    return resolved().style == BusyStyle::install;
}

QString BusyModeWidget::footerText() const
{
    if (showsPackages())
        return m_feed.installSummary();
    // Rounded down, so 0.999 reads 99% and 100% appears only once the progress is full. The clamp
    // keeps a value outside 0 to 1 from showing as a negative or three-digit excess.
    return QString::number(qlonglong(std::floor(std::clamp(m_feed.progress, 0.0, 1.0) * 100))) + u'%';
}

void BusyModeWidget::refresh()
{
    const bool packages = showsPackages();
    m_lines->setVisible(!packages);
    m_packages->setVisible(packages);
    // Only the body on show is fed. The hidden one may hold old data, but it is filled here in the
    // same pass that makes it visible.
    if (packages)
        m_packages->setQueue(m_feed.pkgs);
    else
        m_lines->setLines(m_feed.lines);
    layoutBody();
    // The body repaints itself; the title and footer rows only when what they show changed, so a step
    // that only adds a line shapes no other text.
    const QStringList title{titleText(), m_feed.status};
    // Holds all that the footer's look depends on, not just its text: progress of 0.421 and 0.428
    // both read 42%, yet the bar's length differs and has to be repainted. The tint is included
    // because a theme change alters it alone.
    const QStringList footer{footerWord(), footerText(), QString::number(m_feed.progress), QString::number(packages),
                             barTint(resolved().style).name(QColor::HexArgb)};
    if (title != m_paintedTitle)
        update(titleRect().toAlignedRect());
    if (footer != m_paintedFooter)
        update(footerRect().toAlignedRect());
    // Recorded after the comparisons. Both lists start empty, so the first refresh asks for both
    // rows.
    m_paintedTitle = title;
    m_paintedFooter = footer;
}

QRectF BusyModeWidget::titleRect() const
{
    // Rounded up to whole pixels, so that the body below starts on a pixel boundary.
    return QRectF(0, 0, width(), std::ceil(QFontMetricsF(titleFont()).height()));
}

QRectF BusyModeWidget::footerRect() const
{
    const double height = std::ceil(QFontMetricsF(WidgetFonts::mono()).height());
    return QRectF(0, this->height() - height, width(), height);
}

void BusyModeWidget::layoutBody()
{
    const double top = titleRect().bottom() + kSpacing;
    const double bottom = footerRect().top() - kSpacing;
    // With a height of 80 and rows of 13, the body runs from 17 to 63 and is 46 high. A widget too
    // low for both rows gives a body of height 0, not a negative one.
    const QRect body(0, int(top), width(), std::max(0, int(bottom - top)));
    m_lines->setGeometry(body);
    m_packages->setGeometry(body);
}

void BusyModeWidget::resizeEvent(QResizeEvent* event)
{
    CyberWidget::resizeEvent(event);
    layoutBody();
}

void BusyModeWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const CyberTheme& t = theme();
    // Under the body (a line added) neither row needs drawing, and text is shaped before it is clipped.
    const QRectF title = titleRect();
    const QRectF footer = footerRect();
    const QRect dirty = event->rect();
    // Tested against the same aligned rectangles that refresh() passes to update(), so a row asked
    // for there is drawn here.
    const bool paintTitle = dirty.intersects(title.toAlignedRect());
    if (!paintTitle && !dirty.intersects(footer.toAlignedRect()))
        return;

    // Title row: the look on the left, the status on the right; the status gives way first.
    if (paintTitle) {
        const QFontMetricsF titleMetrics(titleFont());
        const QFontMetricsF statusMetrics(statusFont());
        const QString titleText = this->titleText();
        const double titleWidth = std::min(titleMetrics.horizontalAdvance(titleText), title.width());
        painter.setFont(titleFont());
        painter.setPen(t.secondaryColor());
        painter.drawText(QRectF(title.left(), title.top(), titleWidth, title.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(titleText, Qt::ElideRight, titleWidth));
        // In a row 200 wide a title of 60 leaves the status 132 after the gap of 8. A title that
        // fills the row leaves 0, and the status is elided away.
        const double statusRoom = std::max(0.0, title.width() - titleWidth - 8);
        painter.setFont(statusFont());
        painter.setPen(CyberTheme::color(t.fg, 0.6));
        painter.drawText(QRectF(title.right() - statusRoom, title.top(), statusRoom, title.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         statusMetrics.elidedText(m_feed.status, Qt::ElideRight, statusRoom));
    }

    // Footer row: the tool's word, then the batch line or the bar with its percentage.
    if (!dirty.intersects(footer.toAlignedRect()))
        return;
    const QFontMetricsF metrics(WidgetFonts::mono());
    painter.setFont(WidgetFonts::mono());
    const QString word = footerWord();
    const double wordWidth = std::min(metrics.horizontalAdvance(word), footer.width());
    painter.setPen(t.fgColor());
    painter.drawText(QRectF(footer.left(), footer.top(), wordWidth, footer.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     word);
    const QString right = footerText();
    // In a row 200 wide with a word of 30 and a percentage of 24, the percentage starts at 176 and
    // the bar takes what is between the gaps, from 36 to 170.
    const double rightWidth = std::min(metrics.horizontalAdvance(right), footer.width() - wordWidth - kFooterGap);
    const QRectF rightRect(footer.right() - rightWidth, footer.top(), rightWidth, footer.height());
    // The install style has no bar: its summary line may use the whole room to the right of the
    // word.
    if (!showsPackages()) {
        const double barLeft = footer.left() + wordWidth + kFooterGap;
        const double barRight = rightRect.left() - kFooterGap;
        LinearProgress::paint(painter, QRectF(barLeft, footer.top(), barRight - barLeft, footer.height()),
                              m_feed.progress, barTint(resolved().style), CyberTheme::color(t.fg, 0.15));
    }
    painter.setPen(t.okColor());
    // When the word takes the whole row, rightWidth comes out at -6, so the elision is given 0
    // instead.
    painter.drawText(rightRect, Qt::AlignRight | Qt::AlignVCenter,
                     metrics.elidedText(right, Qt::ElideRight, std::max(rightWidth, 0.0)));
}

WidgetKindRow BusyModeWidget::kindRow()
{
    return widgetKindRow<BusyModeWidget>({.id = "busy",
                                          .title = "BUSY MODE",
                                          .category = WidgetCategory::fun,
                                          .symbol = "bolt.horizontal",
                                          .blurb = "Fake hacker feed"},
                                         AmbientWidgetRules::busy());
}
