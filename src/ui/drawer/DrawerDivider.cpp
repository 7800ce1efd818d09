/*
 * Draws the grip beside the drawer and turns mouse drags into widths, which it emits and does not
 * apply itself. A press only notes the point; the first real move fixes the starting width, later
 * moves emit dragged(), and the release emits dragEnded() once. The owner has to keep setWidths()
 * current, since a drag starts from the last width given.
 */
#include "ui/drawer/DrawerDivider.h"

#include "ui/theme/NeonShadow.h"

#include <QMouseEvent>
#include <QPainter>

DrawerDivider::DrawerDivider(const CyberTheme& theme, double width, double window, QWidget* parent)
    : QWidget(parent), m_theme(theme), m_width(width), m_window(window)
{
    setFixedWidth(thickness);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCursor(Qt::SizeHorCursor);
    setToolTip(QStringLiteral("Drag to resize the widget panel · double-click to hide it"));
    setAccessibleName(QStringLiteral("Widget panel divider"));
    setMouseTracking(true);
}

void DrawerDivider::setTheme(const CyberTheme& theme)
{
    m_theme = theme;
    update();
}

void DrawerDivider::setWidths(double width, double window)
{
    m_width = width;
    m_window = window;
}

double DrawerDivider::liveWidth(double start, double translation, double window)
{
    // Moving left widens the drawer: from 300, a translation of -40 proposes 340. Far below the
    // minimum, the live width rests at the minimum.
    const double proposed = start - translation;
    if (proposed < DrawerWidth::minimum - DrawerWidth::collapseOvershoot)
        return DrawerWidth::minimum;
    return DrawerWidth::clamp(proposed, window);
}

void DrawerDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = m_hover || m_start;
    const qreal mid = width() / 2.0;
    p.fillRect(QRectF(mid - 0.5, 0, 1, height()), CyberTheme::color(m_theme.primary, lit ? 0.95 : 0.5));

    const qreal dot = 3, gap = 3;
    // Three dots and two gaps take 15 pixels, so at height 100 the first starts at 42.5.
    const qreal top = height() / 2.0 - (3 * dot + 2 * gap) / 2;
    const auto dots = [&](QPainter& painter, const QColor& color) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (int i = 0; i < 3; ++i)
            painter.drawEllipse(QRectF(mid - dot / 2, top + i * (dot + gap), dot, dot));
    };
    const QRectF area(0, top - 6, width(), 3 * dot + 2 * gap + 12);
    m_glow.paint(p, area, 3, CyberTheme::color(m_theme.primary, std::clamp(m_theme.glow, 0.0, 1.0)),
                 [&](QPainter& mask) { dots(mask, Qt::black); });
    dots(p, CyberTheme::color(m_theme.primary, lit ? 1.0 : 0.55));
}

void DrawerDivider::enterEvent(QEnterEvent*)
{
    m_hover = true;
    update();
}

void DrawerDivider::leaveEvent(QEvent*)
{
    m_hover = false;
    update();
}

void DrawerDivider::mousePressEvent(QMouseEvent* event)
{
    // Global coordinates, because the divider itself moves as the drawer resizes.
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->globalPosition();
}

void DrawerDivider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    const double translation = event->globalPosition().x() - m_pressAt->x();
    if (!m_start && std::abs(translation) < 1 && std::abs(event->globalPosition().y() - m_pressAt->y()) < 1)
        return; // not a drag yet
    if (!m_start) {
        // Frozen for the whole drag: translation counts from the press, so adding it to an updated
        // m_width would count the movement twice.
        m_start = m_width;
        update();
    }
    emit dragged(liveWidth(*m_start, translation, m_window));
}

void DrawerDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressAt)
        return;
    const double translation = event->globalPosition().x() - m_pressAt->x();
    m_pressAt.reset();
    if (!m_start)
        return; // a click, not a drag
    const double start = *m_start;
    // Cleared before the signal, so its receivers find the drag already over.
    m_start.reset();
    update();
    emit dragEnded(DrawerWidth::drag(start, translation, m_window));
}

void DrawerDivider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press arrives here and sets no m_pressAt, so the release after it emits nothing.
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
