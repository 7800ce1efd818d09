/*
 * Draws the shared panel frame and keeps keyboard focus inside it. The constructor puts the body
 * in a layout whose margin equals the glow radius, setPanelSize() adds that margin to the outside
 * size, and paintEvent() takes it off again to find the frame, so all three must use the same
 * glowRadius. The PanelStyle helpers at the end supply the outline and the labels.
 */
#include "ui/drawer/FloatingPanel.h"

#include "ui/kit/ChromeStyle.h"
#include "ui/theme/NeonShadow.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

FloatingPanel::FloatingPanel(const CyberTheme& theme, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_body(new QWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(glowRadius, glowRadius, glowRadius, glowRadius);
    layout->addWidget(m_body);
    // Child widgets inherit this palette from the body. The transparent Base lets the panel's fill
    // show through text fields and lists.
    QPalette palette = m_body->palette();
    palette.setColor(QPalette::WindowText, theme.fgColor());
    palette.setColor(QPalette::Text, theme.fgColor());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, theme.panelColor());
    palette.setColor(QPalette::PlaceholderText, CyberTheme::color(theme.fg, 0.4));
    palette.setColor(QPalette::Highlight, CyberTheme::color(theme.primary, 0.5));
    m_body->setPalette(palette);
}

void FloatingPanel::setPanelSize(const QSize& size)
{
    setFixedSize(size + QSize(2 * glowRadius, 2 * glowRadius));
}

// Walks the window's focus chain from the focused widget to the next usable control inside the
// panel. If focus is elsewhere, the walk starts at the panel itself.
bool FloatingPanel::focusNextPrevChild(bool next)
{
    QWidget* from = window()->focusWidget();
    if (!from || !isAncestorOf(from))
        from = this;
    // The window's focus chain is a ring: round it once at most.
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        // A widget with a focus proxy is skipped, since focusing it would only pass the focus on
        // to its proxy.
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() &&
            w->isEnabled()) {
            // A Tab move, as Qt's own chain makes one: the keeper leaves a control tabbed to alone.
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Reports success even when no other control was found, so focus stays put instead of moving
    // outside the panel.
    return true;
}

void FloatingPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 300 x 200 panel sits in a 332 x 232 widget, so the frame is 300 x 200 at (16, 16).
    const QRectF frame = QRectF(rect()).adjusted(glowRadius, glowRadius, -glowRadius, -glowRadius);
    const QPainterPath shape = PanelStyle::roundedRect(frame, 6, 1.5);
    // A theme glow of 0.5 gives an alpha of 0.3; values above 1 stop at 0.6.
    const double glow = std::clamp(m_theme.glow, 0.0, 1.0) * 0.6;
    m_glow.paint(painter, frame, glowRadius, CyberTheme::color(m_theme.primary, glow),
                 [&](QPainter& mask) { mask.fillPath(shape, Qt::black); });
    // Painted after the glow so that the fill covers whatever glow falls inside the shape.
    painter.fillPath(shape, m_theme.panelColor());
    painter.strokePath(shape, QPen(m_theme.primaryColor(), 1.5));
}

void FloatingPanel::styleScrollArea(QScrollArea* area) const
{
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    ChromeStyle::styleScrollBar(area->verticalScrollBar(), CyberTheme::color(m_theme.primary, 0.5));
}

QPainterPath PanelStyle::roundedRect(const QRectF& bounds, qreal radius, qreal stroke)
{
    QPainterPath path;
    // A stroke is centred on its path: at 1.5 the path moves in by 0.75 on each side and the pen's
    // outer edge lands on `bounds`.
    path.addRoundedRect(bounds.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), radius, radius);
    return path;
}

QLabel* PanelStyle::label(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wrap)
{
    auto* made = new QLabel(text, parent);
    made->setFont(font);
    made->setWordWrap(wrap);
    // Without this QLabel guesses the format, and text that looks like markup would be rendered as
    // rich text.
    made->setTextFormat(Qt::PlainText);
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, color);
    made->setPalette(palette);
    return made;
}
