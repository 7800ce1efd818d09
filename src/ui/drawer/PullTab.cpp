/*
 * Draws the tab that stands for the drawer's open or closed state. setOpen() is the one place that
 * changes the state, and it updates the tooltip and asks for a repaint; the chevron is worked out
 * from the state at each paint.
 */
#include "ui/drawer/PullTab.h"

#include "ui/kit/Symbols.h"
#include "ui/theme/NeonShadow.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Rounded on the left, square on the right.
QPainterPath tabShape(const QRectF& r)
{
    constexpr qreal radius = 6;
    QPainterPath path;
    path.moveTo(r.right(), r.top());
    path.lineTo(r.left() + radius, r.top());
    // Qt measures angles counter-clockwise from three o'clock, so this arc runs from the top to
    // the left side, and the second one from the left side to the bottom.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 90, 90);
    path.lineTo(r.left(), r.bottom() - radius);
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 180, 90);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

} // namespace

// `m_open` starts as the opposite of `open` so that the setOpen() call below gets past its
// no-change check and sets the first tooltip.
PullTab::PullTab(const CyberTheme& theme, bool open, QWidget* parent) : Keyless(parent), m_theme(theme), m_open(!open)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setOpen(open);
}

void PullTab::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    update();
}

void PullTab::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    setToolTip(open ? QStringLiteral("Hide widgets") : QStringLiteral("Show widgets"));
    update();
}

QString PullTab::symbol() const
{
    return m_open ? QStringLiteral("chevron.compact.right") : QStringLiteral("chevron.compact.left");
}

void PullTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The right side is not inset, so the tab's square edge runs to the widget's border.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, 0, -0.5);
    const QPainterPath shape = tabShape(box);
    m_glow.paint(p, QRectF(rect()), 6, CyberTheme::color(m_theme.primary, std::clamp(m_theme.glow, 0.0, 1.0)),
                 [&](QPainter& mask) { mask.strokePath(shape, QPen(Qt::black, 1)); });
    p.fillPath(shape, m_theme.panelColor());
    // Clipping to the shape keeps only the inner half of the outline's stroke.
    p.setClipPath(shape);
    p.strokePath(shape, QPen(CyberTheme::color(m_theme.primary, 0.6), 1));
    Symbols::paint(p, symbol(), QRectF(rect()), m_theme.primaryColor(), 16, true);
}
