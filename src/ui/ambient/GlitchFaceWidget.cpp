/*
 * Steps a text face and its speech bubble on a timer and draws both by hand in a single paint
 * pass. Each tick advances m_face with the frequency from the slot's settings and asks for a
 * repaint; painting only reads m_face, so extra repaints do not speed the animation up. A change
 * of context loads the quotes again and renews the poll, because the quotes and the active flag
 * both come from the context.
 */
#include "ui/ambient/GlitchFaceWidget.h"

#include "core/ambient/AmbientWidgetRules.h"
#include "ui/kit/ChromeStyle.h"
#include "ui/kit/WidgetFonts.h"
#include "ui/theme/NeonShadow.h"
#include "ui/widgetkit/Poller.h"
#include "ui/widgetkit/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr double rowGap = 10;
constexpr double bubblePad = 6;
constexpr double bubbleCorner = 6;

} // namespace

GlitchFaceWidget::GlitchFaceWidget(const CyberTheme& theme, QWidget* parent)
    : GlitchFaceWidget(theme, QRandomGenerator::global(), parent)
{
}

GlitchFaceWidget::GlitchFaceWidget(const CyberTheme& theme, QRandomGenerator* random, QWidget* parent)
    : CyberWidget(theme, parent), m_face(random), m_poller(new Poller(this))
{
    schedule();
}

void GlitchFaceWidget::tick()
{
    m_face.step(GlitchFace::freq(context().widgetConfig));
    update();
}

void GlitchFaceWidget::contextChanged()
{
    m_face.useQuotes(GlitchFace::quotes(context().widgetConfig));
    schedule();
    update();
}

void GlitchFaceWidget::schedule()
{
    m_poller->poll(GlitchFace::tickInterval, context().widgetsActive, {}, [this] { tick(); });
}

void GlitchFaceWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QFont faceFont = this->faceFont();
    const QFontMetricsF faceMetrics(faceFont);
    double faceWidth = 0;
    // Measured on the fixed art rather than on m_face.faceRows, so the layout holds still whatever
    // rows the face shows at the moment.
    for (const QString& row : GlitchFace::art())
        faceWidth = std::max(faceWidth, faceMetrics.horizontalAdvance(row));
    const double faceHeight = faceMetrics.height() * double(GlitchFace::art().size());

    // The bubble takes what the row leaves beside the face and is as tall as its wrapped text, up to the
    // panel's height; a message that needs more lines ends in "…".
    const QFont bubbleFont = WidgetFonts::mono();
    const QFontMetricsF bubbleMetrics(bubbleFont);
    // In a panel 300 wide with a face of 120, the bubble gets 300 - 120 - 10 = 170 and its text
    // 158. A hidden face gets no bubble.
    const double bubbleWidth = m_face.visible ? std::max(0.0, width() - faceWidth - rowGap) : 0;
    // A height of 100 with a line spacing of 15 gives (100 - 12) / 15 = 5.9, so 5 lines; a very
    // low panel still asks for one.
    const int maxLines = std::max(1, int((height() - 2 * bubblePad) / bubbleMetrics.lineSpacing()));
    const QStringList lines = WrappedText::lines(m_face.bubbleText, bubbleFont, bubbleWidth - 2 * bubblePad, maxLines);
    const double bubbleHeight = bubbleMetrics.lineSpacing() * double(lines.size()) + 2 * bubblePad;

    const double rowWidth = m_face.visible ? width() : faceWidth;
    // With the bubble showing, the row fills the panel and left is 0; a face of 120 alone in 300
    // starts at 90. Jitter goes into faceRect only, so the bubble stays put while the face shakes.
    const double left = (width() - rowWidth) / 2;
    const QRectF faceRect(left + m_face.jitter, (height() - faceHeight) / 2, faceWidth, faceHeight);

    const QColor faceColor = CyberTheme::color(m_face.glitch > 0 ? theme().secondary : theme().primary);
    // Takes the painter as a parameter because the rows are drawn twice: once for the glow and
    // once sharp on top.
    const auto drawFace = [&](QPainter& painter) {
        painter.setFont(faceFont);
        double y = faceRect.top() + faceMetrics.ascent();
        for (const QString& row : m_face.faceRows) {
            painter.drawText(QPointF(faceRect.left(), y), row);
            y += faceMetrics.height();
        }
    };
    p.setOpacity(m_face.visible ? 1.0 : 0.06);
    NeonShadow::paint(p, faceRect.adjusted(-8, -8, 8, 8), 4, CyberTheme::color(theme().primary, theme().glow),
                      drawFace);
    p.setPen(faceColor);
    drawFace(p);
    p.setOpacity(1);

    // A bubble no wider than its own padding has no room for text, so none is drawn.
    if (!m_face.visible || bubbleWidth <= 2 * bubblePad)
        return;
    const QRectF bubble(left + faceWidth + rowGap, (height() - bubbleHeight) / 2, bubbleWidth, bubbleHeight);
    QPainterPath outline;
    // A pen of width 1 straddles its path, so the inset of 0.5 keeps the stroke inside the
    // bubble's rectangle.
    outline.addRoundedRect(bubble.adjusted(0.5, 0.5, -0.5, -0.5), bubbleCorner, bubbleCorner);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(CyberTheme::color(theme().secondary), 1));
    p.drawPath(outline);
    p.setFont(bubbleFont);
    p.setPen(CyberTheme::color(theme().fg));
    double y = bubble.top() + bubblePad + bubbleMetrics.ascent();
    for (const QString& line : lines) {
        p.drawText(QPointF(bubble.left() + bubblePad, y), line);
        y += bubbleMetrics.lineSpacing();
    }
}

// Shared by paintEvent and minimumSizeHint, so the height asked for matches the face as drawn at
// the current panel scale.
QFont GlitchFaceWidget::faceFont() const
{
    return ChromeStyle::mono(12 * context().widgetPanelScale, QFont::Bold);
}

QSize GlitchFaceWidget::minimumSizeHint() const
{
    // The whole face, crown to chin.
    return {0, int(std::ceil(QFontMetricsF(faceFont()).height() * double(GlitchFace::art().size())))};
}

WidgetKindRow GlitchFaceWidget::kindRow()
{
    return widgetKindRow<GlitchFaceWidget>({.id = "glitch",
                                            .title = "GLITCH FACE",
                                            .category = WidgetCategory::fun,
                                            .symbol = "face.dashed",
                                            .blurb = "ASCII face that glitches in/out"},
                                           AmbientWidgetRules::glitch());
}
