/*
 * Shows one line at a time from the pack in the slot's settings, changed by a button or by the
 * poller's ticks. m_drop holds the state (the pack, the current line, a passing status text); each
 * action changes it and then calls showState(), which brings the labels and the menu into line.
 * The pack is loaded at the first show, and later only when the settings hold a different one.
 * Fonts must be set before the line's height is reserved, as that height is measured from the font
 * and the label's width.
 */
#include "ui/ambient/CipherDropWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "core/ambient/CipherDropConfig.h"
#include "core/system/Clipboard.h"
#include "ui/ambient/CipherDropClipboard.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/OutlineButton.h"
#include "ui/kit/ThemedPopup.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WrappedText.h"

#include <QActionGroup>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The most lines a drop takes; a longer one ends in "…" on the last.
constexpr int lineRows = 4;

QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // By default a label guesses the format, and a line that looks like markup would be rendered
    // as such.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CipherDropWidget::CipherDropWidget(const CyberTheme& theme, QWidget* parent)
    : CipherDropWidget(theme, QRandomGenerator::global(), parent)
{
}

CipherDropWidget::CipherDropWidget(const CyberTheme& theme, QRandomGenerator* random, QWidget* parent)
    : CyberWidget(theme, parent), m_drop(random), m_poller(new Poller(this))
{
    m_title = plainLabel(this);
    m_title->setText(QStringLiteral("CIPHER DROP"));
    m_status = plainLabel(this);
    m_line = plainLabel(this);
    m_line->setWordWrap(true);
    m_line->setToolTip(QStringLiteral("Tap to copy"));
    m_line->setCursor(Qt::PointingHandCursor);
    m_line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // A QLabel has no click signal, and its width is known only once it is laid out; the filter
    // catches both the mouse release and the resize.
    m_line->installEventFilter(this);
    m_glow = new QGraphicsDropShadowEffect(m_line);
    m_glow->setOffset(0, 0);
    m_glow->setBlurRadius(8);
    // The label takes ownership of the effect, so m_glow stays valid only as long as no other
    // effect is set on it.
    m_line->setGraphicsEffect(m_glow);

    m_copy = outlined(QStringLiteral("COPY"), QString(), CyberTheme::color(theme.ok), [this] { copyCurrent(); });
    m_copy->setToolTip(QStringLiteral("Copy this line"));
    m_next = outlined(QStringLiteral("NEXT"), QString(), CyberTheme::color(theme.secondary), [this] { advance(); });
    m_next->setToolTip(QStringLiteral("Show another line"));
    // Starts with no text and no action: showState() writes the current interval on it, and the
    // menu set below does the choosing.
    m_interval = outlined(QString(), QString(), CyberTheme::color(theme.fg, 0.8), {});
    m_interval->setAccessibleName(QStringLiteral("Interval"));
    m_interval->setToolTip(QStringLiteral("Seconds between drops"));
    m_interval->setMaximumWidth(72);
    auto* menu = new QMenu(m_interval);
    m_presets = new QActionGroup(menu);
    for (double seconds : CipherDropConfig::presets) {
        // Writes the setting and nothing else. The button's text and the check marks are set from
        // interval() in showState(), so they follow what the slot has stored.
        QAction* action = menu->addAction(CipherDropConfig::store(seconds) + u's', this, [this, seconds] {
            context().widgetSetConfig(CipherDropConfig::intervalKey, CipherDropConfig::store(seconds));
        });
        action->setCheckable(true);
        action->setData(seconds);
        m_presets->addAction(action);
    }
    m_interval->setMenu(menu);
    m_footer = plainLabel(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    header->addStretch();
    header->addSpacing(4);
    header->addWidget(m_status, 0, Qt::AlignBaseline);
    column->addLayout(header);
    column->addWidget(m_line);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(m_copy, 0, Qt::AlignVCenter);
    controls->addWidget(m_next, 0, Qt::AlignVCenter);
    controls->addStretch();
    controls->addWidget(m_interval, 0, Qt::AlignVCenter);
    column->addLayout(controls);
    column->addWidget(m_footer);
    column->addStretch();

    restyle();
    schedule();
}

double CipherDropWidget::interval() const
{
    // Read from the settings at each call, so a newly picked interval applies from the next tick
    // without restarting the poller.
    return CipherDropConfig::interval(context().widgetConfig.value(CipherDropConfig::intervalKey));
}

void CipherDropWidget::advance()
{
    m_drop.advance();
    showState();
}

// Serves the COPY button and a click on the line alike. It copies m_drop.line and not the label's
// text, which may have line breaks put in or be cut short with "…".
void CipherDropWidget::copyCurrent()
{
    // Outside a slot there is no clipboard to copy to.
    if (Clipboard* clipboard = context().services.clipboard)
        CipherDropClipboard::copy(*clipboard, m_drop.line);
    m_drop.copied();
    showState();
}

void CipherDropWidget::tick()
{
    // The poller beats at the fixed CipherDrop::tickInterval; the interval the user chose goes to
    // m_drop with each tick.
    m_drop.tick(interval());
    showState();
}

void CipherDropWidget::contextChanged()
{
    const QStringList lines = CipherDropConfig::lines(context().widgetConfig);
    // Context changes also come for the interval, the scale and the like, and those must not load
    // the same pack again. Before the first show there is nothing to replace, as showEvent() loads
    // the pack then.
    if (m_appeared && lines != m_drop.lines())
        m_drop.useLines(lines);
    restyle();
    schedule();
}

void CipherDropWidget::themeChanged()
{
    // These two buttons take only their colours from the theme; restyle() sets the colours of the
    // rest along with the fonts.
    m_copy->setColor(CyberTheme::color(theme().ok));
    m_next->setColor(CyberTheme::color(theme().secondary));
    restyle();
}

void CipherDropWidget::showEvent(QShowEvent* event)
{
    CyberWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // does not count as the first appearance.
    if (event->spontaneous() || m_appeared)
        return;
    // Set before reserveLines(), which measures the lines in m_drop only once this is true;
    // useLines() fills them in between.
    m_appeared = true;
    m_drop.useLines(CipherDropConfig::lines(context().widgetConfig));
    reserveLines();
    showState();
}

bool CipherDropWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_line && event->type() == QEvent::Resize) {
        // The height comes first, then the text broken for the new width. Fixing the height can
        // resize the label again, but at the same width the result is the same, and the check in
        // reserveLines() ends the round.
        reserveLines();
        showLine();
    }
    if (watched == m_line && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        copyCurrent();
        return true;
    }
    return CyberWidget::eventFilter(watched, event);
}

void CipherDropWidget::schedule()
{
    m_poller->poll(CipherDrop::tickInterval, context().widgetsActive, {}, [this] { tick(); });
}

void CipherDropWidget::restyle()
{
    const double scale = context().widgetPanelScale;
    m_title->setFont(ChromeStyle::mono(10 * scale, QFont::Bold));
    ChromeStyle::setTextColor(m_title, CyberTheme::color(theme().secondary));
    m_status->setFont(ChromeStyle::mono(10 * scale, QFont::DemiBold));
    m_line->setFont(ChromeStyle::mono(13 * scale, QFont::Bold));
    ChromeStyle::setTextColor(m_line, CyberTheme::color(theme().primary));
    // A theme glow of 0.5 gives an opacity of 0.3; one of 2 would give 1.2 and is held at 1.
    m_glow->setColor(CyberTheme::color(theme().primary, std::clamp(theme().glow * 0.6, 0.0, 1.0)));
    const QFont button = ChromeStyle::mono(11 * scale, QFont::Bold);
    m_copy->setFont(button);
    m_next->setFont(button);
    m_interval->setFont(ChromeStyle::mono(11 * scale));
    m_interval->setColor(CyberTheme::color(theme().fg, 0.8));
    ThemedPopup::style(m_interval->menu(), theme());
    m_footer->setFont(ChromeStyle::mono(9 * scale));
    ChromeStyle::setTextColor(m_footer, CyberTheme::color(theme().fg, 0.4));
    // Only now does the line have its new font, which both the reserved height and the line breaks
    // are measured with.
    reserveLines();
    showState();
}

void CipherDropWidget::showState()
{
    if (m_drop.flash.isEmpty()) {
        m_status->setText(QStringLiteral("OFFLINE PACK"));
        ChromeStyle::setTextColor(m_status, CyberTheme::color(theme().fg, 0.45));
    } else {
        m_status->setText(m_drop.flash);
        ChromeStyle::setTextColor(m_status, CyberTheme::color(theme().ok));
    }
    showLine();
    const double seconds = interval();
    m_interval->setTitle(CipherDropConfig::store(seconds) + QStringLiteral("s ▾"));
    // An interval that equals none of the presets leaves them all unchecked.
    for (QAction* action : m_presets->actions())
        action->setChecked(action->data().toDouble() == seconds);
    // Counted from the settings and not from m_drop, so the number is right before the first show
    // as well.
    m_footer->setText(QStringLiteral("no feeds · shuffle bag · %1 lines")
                          .arg(CipherDropConfig::lines(context().widgetConfig).size()));
}

QString CipherDropWidget::shownText(const QString& line) const
{
    // Broken where the label's own wrapping cannot (a line with no spaces) and bounded in height; before
    // the first layout there is no width to break at.
    if (m_line->width() <= 0)
        return line;
    // Where the label's own wrapping at spaces does, it keeps the text as it is.
    const QStringList lines = WrappedText::lines(line, m_line->font(), m_line->width(), lineRows);
    // "open the door" broken into "open the" and "door" joins back to the same text, so it is
    // returned as it was. "abcdefgh" broken into "abcd" and "efgh" joins to "abcd efgh", which
    // differs, so it is returned with its line break. A text cut at the last row differs in the
    // same way.
    return lines.join(u' ') != line.simplified() ? lines.join(u'\n') : line;
}

void CipherDropWidget::showLine()
{
    // Runs on every tick, so an unchanged line leaves the label and its layout alone.
    if (const QString shown = shownText(m_drop.line); shown != m_line->text())
        m_line->setText(shown);
}

void CipherDropWidget::reserveLines()
{
    // As high as the tallest line of the pack at this width: a new line every few seconds moves neither
    // the panel's buttons nor the slots under it.
    if (m_line->width() <= 0)
        return;
    // Until the first show m_drop has not been given the pack, so the settings stand in for it.
    const QStringList pack = m_appeared ? m_drop.lines() : CipherDropConfig::lines(context().widgetConfig);
    const QFontMetrics metrics(m_line->font());
    // Starts at one row, so an empty pack still keeps room for a line. With rows 16 high and no
    // leading, a pack whose longest line takes three rows reserves 48, and its one-row lines get
    // the same 48.
    int tallest = metrics.height();
    for (const QString& line : pack)
        tallest = std::max(tallest, metrics
                                        .boundingRect(QRect(0, 0, m_line->width(), QWIDGETSIZE_MAX),
                                                      Qt::AlignLeft | Qt::TextWordWrap, shownText(line))
                                        .height());
    // setFixedHeight() sets both bounds, so both are compared; calling it only on a difference
    // avoids a needless layout pass on each restyle or resize.
    if (tallest != m_line->minimumHeight() || tallest != m_line->maximumHeight())
        m_line->setFixedHeight(tallest);
}

WidgetKindRow CipherDropWidget::kindRow()
{
    return widgetKindRow<CipherDropWidget>({.id = "cipherdrop",
                                            .title = "CIPHER DROP",
                                            .category = WidgetCategory::fun,
                                            .symbol = "quote.bubble",
                                            .blurb = "Rotating cypherpunk one-liners; tap to copy (offline)"},
                                           AmbientWidgetRules::cipherdrop());
}
