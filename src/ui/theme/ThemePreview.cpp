/*
 * Paints a sample terminal and a sample card in the colours of one theme, which the widget keeps
 * as its own copy. The height helpers serve both the frames, through terminalRect(), cardRect()
 * and sizeHint(), and the rows drawn inside them, so a row that changes in a paint method has to
 * change in its helper too. terminalLines() likewise feeds both the width measurement and the
 * painting. A new theme is stored first and then shown by a repaint, while the scanlines child is
 * handed its strength directly.
 */
#include "ui/theme/ThemePreview.h"

#include "ui/kit/ChromeStyle.h"
#include "ui/theme/NeonShadow.h"
#include "ui/theme/Scanlines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Layout, in device-independent pixels:
//
//   panel ┌───────────────────────────────────────────┐
//         │ ┌ terminal sample (bg) ─────────────────┐ │  10 around, 10 between
//         │ │ ■ MAIN // ZSH            (panel)      │ │  title bar, inset 6
//         │ │  six lines, palette strip, selection  │ │  inset 8, 2 between
//         │ └───────────────────────────────────────┘ │  scanlines over it
//         │ ┌ card ─────────────────────────────────┐ │
//         │ │ [badge] SYS STATS            [Switch] │ │  inset 8, 6 between
//         │ │ 02:30:05                              │ │
//         │ │ CPU ▬▬▬▬ WARN FAIL                    │ │
//         │ └───────────────────────────────────────┘ │
//         └───────────────────────────────────────────┘
constexpr qreal kOuter = 10;
constexpr qreal kStack = 10;
constexpr qreal kTitleInset = 6;
constexpr qreal kLinesInset = 8;
constexpr qreal kLineGap = 2;
constexpr qreal kRowSpacing = 8; // the default spacing between the items of a row
constexpr qreal kSquare = 7;
constexpr qreal kSwatchW = 18;
constexpr qreal kSwatchH = 12;
constexpr qreal kSwatchGap = 2;
constexpr qreal kStripTop = 6;
// Sixteen swatches with fifteen gaps between them: 16 * 18 + 15 * 2 = 318.
constexpr qreal kStripW = 16 * kSwatchW + 15 * kSwatchGap;
constexpr qreal kCardInset = 8;
constexpr qreal kCardGap = 6;
constexpr qreal kCapsuleW = 80;
constexpr qreal kCapsuleH = 6;
constexpr qreal kClockGlow = 6;
constexpr qreal kCardGlow = 4;
// Has to equal the number of lines terminalLines() returns: terminalHeight() reserves space by
// this number, while paintTerminal() draws whatever the list holds.
constexpr int kTerminalLines = 6;

const QString kTitle = QStringLiteral("MAIN // ZSH");
const QString kSelected = QStringLiteral("selected text");
const QString kHeader = QStringLiteral("SYS STATS");
const QString kSwitch = QStringLiteral("Switch");

struct Fonts {
    QFont title = ChromeStyle::mono(11, QFont::DemiBold);
    QFont line = ChromeStyle::mono(12);
    QFont lineBold = ChromeStyle::mono(12, QFont::Bold);
    QFont badge = ChromeStyle::mono(10);
    QFont header = ChromeStyle::mono(12, QFont::DemiBold);
    QFont button = ChromeStyle::mono(11);
    QFont clock = ChromeStyle::mono(26, QFont::Bold);
};

const Fonts& fonts()
{
    // Built on the first call and not at program start, because a QFont needs the application
    // object to exist. All previews then share the one set.
    static const Fonts shared;
    return shared;
}

// Whole pixels, so swatches and rules below the text stay crisp.
qreal heightOf(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

qreal widthOf(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

qreal lineHeight()
{
    // Regular and bold runs mix within a line, so the taller font sets the step from one line to
    // the next.
    return std::max(heightOf(fonts().line), heightOf(fonts().lineBold));
}

qreal titleBarHeight()
{
    return std::max(kSquare, heightOf(fonts().title)) + 2 * kTitleInset;
}

// Six lines, the palette strip with its space above, and the selection: eight items, seven gaps.
qreal terminalHeight()
{
    // With a line height of 15 the items come to 6 * 15 + 18 + 15 = 123; gaps of 14 and insets of
    // 16 make that 153 below the title bar.
    const qreal items = kTerminalLines * lineHeight() + (kStripTop + kSwatchH) + lineHeight();
    return titleBarHeight() + 2 * kLinesInset + items + 7 * kLineGap;
}

qreal headerHeight()
{
    return std::max({heightOf(fonts().badge), heightOf(fonts().header), heightOf(fonts().button)});
}

qreal bottomHeight()
{
    return std::max(heightOf(fonts().line), kCapsuleH);
}

qreal cardHeight()
{
    return 2 * kCardInset + headerHeight() + kCardGap + heightOf(fonts().clock) + kCardGap + bottomHeight();
}

qreal runsWidth(const ThemePreview::Line& line)
{
    qreal width = 0;
    // Each run is measured in the font paintTerminal() will draw it with; bold and regular
    // advances may differ.
    for (const ThemePreview::Run& run : line)
        width += widthOf(run.bold ? fonts().lineBold : fonts().line, run.text);
    return width;
}

double unit(double value)
{
    // NaN needs its own branch: its comparisons are all false, so std::clamp would hand it back
    // unchanged.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

QPainterPath rounded(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Draws text with its line box's top at `top`; answers the x after it.
qreal drawAt(QPainter& p, const QFont& font, const QColor& colour, qreal x, qreal top, const QString& text)
{
    // drawText() with a point takes the baseline, so the ascent turns the top of the line box into
    // it. The returned x lets callers chain runs without measuring them again.
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QPointF(x, top + metrics.ascent()), text);
    return x + metrics.horizontalAdvance(text);
}

} // namespace

QList<ThemePreview::Line> ThemePreview::terminalLines(const CyberTheme& theme)
{
    // The indexes used below follow the ANSI order: 1 red, 2 green, 3 yellow, 4 blue, in whatever
    // shades the theme gives them.
    const CyberTheme::Palette ansi = theme.ansi();
    const auto c = [](std::uint32_t hex) { return CyberTheme::color(hex); };
    const auto& prompt = theme.prompt;
    // The space belongs to the run because runs are drawn edge to edge; the good and the failed
    // prompt both use it.
    const QString promptChar = prompt.character + u' ';
    return {
        {{QStringLiteral("\u256D\u2500 "), c(prompt.git)},
         {QStringLiteral("~/Developer/QuorTerm"), c(prompt.path), true},
         {QStringLiteral(" git:main*"), c(prompt.git)}},
        {{QStringLiteral("\u2570\u2500"), c(prompt.git)},
         {promptChar, c(prompt.ok)},
         {QStringLiteral("ls -la"), c(theme.fg)}},
        {{QStringLiteral("drwxr-xr-x "), c(theme.fg)},
         {QStringLiteral("Sources/"), c(ansi[4]), true},
         {QStringLiteral("  build.sh"), c(ansi[2])},
         {QStringLiteral("  README.md"), c(theme.fg)}},
        {{QStringLiteral("warning: "), c(ansi[3])}, {QStringLiteral("1 file changed"), c(theme.muted)}},
        {{QStringLiteral("error: "), c(ansi[1])}, {QStringLiteral("exit 1"), c(theme.fg)}},
        {{QStringLiteral("\u2570\u2500"), c(prompt.git)},
         {QStringLiteral("[1] ") + promptChar, c(prompt.fail)},
         {QStringLiteral("\u2588"), c(theme.cursor)}},
    };
}

ThemePreview::ThemePreview(const CyberTheme& theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    // The width may follow the layout, but the height stays at the hint, since the rows have fixed
    // heights and do not stretch.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // As a child widget it is deleted with the preview and painted after it, which puts it on top
    // of the sample.
    m_scanlines = new Scanlines(theme.scanlines, this);
    m_scanlines->setGeometry(terminalRect().toAlignedRect());
}

void ThemePreview::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    m_scanlines->setOpacity(theme.scanlines);
    // The prompt character is part of the theme, so the widest line, and with it sizeHint(), may
    // have changed.
    updateGeometry();
    update();
}

QRectF ThemePreview::terminalRect() const
{
    // Below 20 pixels the two margins exceed the widget: at a width of 15 the difference is -5,
    // and the rectangle gets width 0 instead.
    return {kOuter, kOuter, std::max<qreal>(0, width() - 2 * kOuter), terminalHeight()};
}

QRectF ThemePreview::cardRect() const
{
    return {kOuter, kOuter + terminalHeight() + kStack, std::max<qreal>(0, width() - 2 * kOuter), cardHeight()};
}

QSize ThemePreview::sizeHint() const
{
    const Fonts& f = fonts();
    // The lines area has to hold the palette strip and the selected text as well as the prompt and
    // listing lines measured next.
    qreal lines = std::max(kStripW, widthOf(f.line, kSelected));
    for (const Line& line : terminalLines(m_theme))
        lines = std::max(lines, runsWidth(line));
    // Two insets, the square, a space on each side of the title: 35 pixels plus the title's own
    // width.
    const qreal titleBar = 2 * kTitleInset + kSquare + kRowSpacing + widthOf(f.title, kTitle) + kRowSpacing;
    const qreal terminal = std::max(titleBar, lines + 2 * kLinesInset);
    // The 8 and the 12 are the side paddings of the badge (4 each) and the button (6 each) and
    // have to match paintCard(). The doubled spacing is the least gap between the header text and
    // the button, which is aligned to the right.
    const qreal header = (widthOf(f.badge, slotBadge) + 8) + kRowSpacing + widthOf(f.header, kHeader) +
                         2 * kRowSpacing + (widthOf(f.button, kSwitch) + 12);
    const qreal bottom = widthOf(f.line, QStringLiteral("CPU")) + kCapsuleW + widthOf(f.line, QStringLiteral("WARN")) +
                         widthOf(f.line, QStringLiteral("FAIL")) + 3 * kRowSpacing;
    const qreal card = std::max({header, widthOf(f.clock, clockText), bottom}) + 2 * kCardInset;
    const qreal width = 2 * kOuter + std::max(terminal, card);
    const qreal height = 2 * kOuter + terminalHeight() + kStack + cardHeight();
    // Rounded up, so that a fractional text width does not cost the last glyph its edge.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void ThemePreview::resizeEvent(QResizeEvent* event)
{
    // The terminal's width follows the widget's, so the overlay is laid out again here.
    // toAlignedRect() rounds outwards and leaves no uncovered sliver at a fractional edge.
    m_scanlines->setGeometry(terminalRect().toAlignedRect());
    QWidget::resizeEvent(event);
}

void ThemePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), CyberTheme::color(m_theme.panel));
    paintTerminal(p, terminalRect());
    paintCard(p, cardRect());
    // The scanlines child draws over the terminal sample after this.
}

void ThemePreview::paintTerminal(QPainter& p, const QRectF& frame) const
{
    const Fonts& f = fonts();
    const auto c = [](std::uint32_t hex, double opacity = 1.0) { return CyberTheme::color(hex, opacity); };
    p.fillRect(frame, c(m_theme.bg));

    const QRectF bar(frame.left(), frame.top(), frame.width(), titleBarHeight());
    p.fillRect(bar, c(m_theme.panel));
    const qreal barMid = bar.center().y();
    // Centred on the bar's middle, as the title is, so the two line up whichever of them sets the
    // bar's height.
    p.fillRect(QRectF(bar.left() + kTitleInset, barMid - kSquare / 2, kSquare, kSquare), c(m_theme.secondary));
    drawAt(p, f.title, c(m_theme.primary), bar.left() + kTitleInset + kSquare + kRowSpacing,
           barMid - heightOf(f.title) / 2, kTitle);

    const qreal left = frame.left() + kLinesInset;
    qreal top = bar.bottom() + kLinesInset;
    for (const Line& line : terminalLines(m_theme)) {
        qreal x = left;
        for (const Run& run : line)
            x = drawAt(p, run.bold ? f.lineBold : f.line, run.color, x, top, run.text);
        // This step and the ones for the strip below repeat the sums in terminalHeight(); a
        // difference would move the selection off its reserved place.
        top += lineHeight() + kLineGap;
    }

    const CyberTheme::Palette ansi = m_theme.ansi();
    top += kStripTop;
    // Swatches start 20 pixels apart: the last one at 15 * 20 = 300, ending at 318, which is
    // kStripW.
    for (int i = 0; i < 16; ++i)
        p.fillRect(QRectF(left + i * (kSwatchW + kSwatchGap), top, kSwatchW, kSwatchH), c(ansi[size_t(i)]));
    top += kSwatchH + kLineGap;

    // The translucent fill goes down before the text, so the text keeps its full colour on top of
    // it.
    p.fillRect(QRectF(left, top, widthOf(f.line, kSelected), lineHeight()), c(m_theme.selection, 0.4));
    drawAt(p, f.line, c(m_theme.fg), left, top, kSelected);

    // Moved in by half a pixel, the 1 pixel pen runs along pixel centres and stays within the
    // frame. It comes last so that the fills do not cover it.
    p.strokePath(rounded(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4), QPen(c(m_theme.hairline), 1));
}

void ThemePreview::paintCard(QPainter& p, const QRectF& frame) const
{
    const Fonts& f = fonts();
    const auto c = [](std::uint32_t hex, double opacity = 1.0) { return CyberTheme::color(hex, opacity); };
    // Limited to 0..1 because it is used as an opacity below.
    const double glow = unit(m_theme.glow);

    // The glow goes first: the opaque card fill that follows covers what falls inside the frame,
    // leaving the part around it.
    NeonShadow::paint(p, frame, kCardGlow, c(m_theme.primary, glow * 0.5),
                      [&](QPainter& mask) { mask.fillRect(frame, Qt::black); });
    p.fillRect(frame, c(m_theme.card));

    const QRectF inner = frame.adjusted(kCardInset, kCardInset, -kCardInset, -kCardInset);
    // The badge, header text and button differ in height, so each is centred on this line and not
    // aligned at its top.
    const qreal headerMid = inner.top() + headerHeight() / 2;
    const QRectF badge(inner.left(), headerMid - heightOf(f.badge) / 2, widthOf(f.badge, slotBadge) + 8,
                       heightOf(f.badge));
    p.fillRect(badge, c(m_theme.primary));
    drawAt(p, f.badge, c(m_theme.bg), badge.left() + 4, badge.top(), slotBadge);
    drawAt(p, f.header, c(m_theme.primary), badge.right() + kRowSpacing, headerMid - heightOf(f.header) / 2, kHeader);
    const qreal switchW = widthOf(f.button, kSwitch) + 12;
    const QRectF button(inner.right() - switchW, headerMid - heightOf(f.button) / 2, switchW, heightOf(f.button));
    drawAt(p, f.button, c(m_theme.secondary), button.left() + 6, button.top(), kSwitch);
    p.strokePath(rounded(button.adjusted(0.5, 0.5, -0.5, -0.5), 3), QPen(c(m_theme.secondary), 1));

    const qreal clockTop = inner.top() + headerHeight() + kCardGap;
    const QRectF clock(inner.left(), clockTop, widthOf(f.clock, clockText), heightOf(f.clock));
    // The mask draws the same text at the same place as the call after it, so the glow sits
    // exactly behind the digits.
    NeonShadow::paint(p, clock, kClockGlow, c(m_theme.primary, glow),
                      [&](QPainter& mask) { drawAt(mask, f.clock, Qt::black, clock.left(), clock.top(), clockText); });
    drawAt(p, f.clock, c(m_theme.primary), clock.left(), clock.top(), clockText);

    // QRectF::bottom() is top plus height, without the one pixel offset of QRect, so the gap is
    // measured from the true edge.
    const qreal rowMid = clock.bottom() + kCardGap + bottomHeight() / 2;
    const qreal textTop = rowMid - heightOf(f.line) / 2;
    qreal x = drawAt(p, f.line, c(m_theme.ok), inner.left(), textTop, QStringLiteral("CPU")) + kRowSpacing;
    // A radius of half the height, 3 of 6 pixels, makes the ends full half circles.
    p.fillPath(rounded(QRectF(x, rowMid - kCapsuleH / 2, kCapsuleW, kCapsuleH), kCapsuleH / 2), c(m_theme.ok));
    x += kCapsuleW + kRowSpacing;
    x = drawAt(p, f.line, c(m_theme.warning), x, textTop, QStringLiteral("WARN")) + kRowSpacing;
    drawAt(p, f.line, c(m_theme.alert), x, textTop, QStringLiteral("FAIL"));

    // The 2 pixel pen is centred on the frame's edge, so one pixel lies outside the card, within
    // the 10 pixel margin.
    p.strokePath(rounded(frame, 4), QPen(c(m_theme.primary, 0.9), 2));
}
