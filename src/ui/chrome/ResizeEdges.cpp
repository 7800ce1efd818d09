/*
 * Lays eight unpainted strips over a window's edges and corners, where a left press starts the
 * window system's own resize. ResizeEdges makes them children of the window and, through an event
 * filter on it, places them again when its size, state or children change. Each strip's edges
 * decide its cursor, its place and the direction of the resize. A button beneath a strip still
 * gets its clicks, because the strip looks through itself at press and at release.
 */
#include "ui/chrome/ResizeEdges.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <utility>

namespace {

// The press decides whether the gesture belongs to a button beneath or to the resize; m_pressed
// carries that choice to the release.
class Handle final : public QWidget {
public:
    Handle(Qt::Edges edges, QWidget* parent) : QWidget(parent), m_edges(edges)
    {
        setObjectName(QStringLiteral("resizeEdge"));
        setAttribute(Qt::WA_NoSystemBackground);
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            // Opposite corners share a diagonal: top left and bottom right take SizeFDiagCursor,
            // the other two SizeBDiagCursor.
            const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
            m_cursor = falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
        } else {
            m_cursor = horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
        }
        setCursor(m_cursor);
        // Without tracking, moves arrive only while a mouse button is held, and the cursor could
        // not change on hover.
        setMouseTracking(true);
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    // A button the strip lies over (the drawer's pull tab at the window's edge) keeps its outermost pixels.
    QAbstractButton* buttonUnder(const QPointF& at)
    {
        // childAt() skips widgets transparent to the mouse; otherwise it would find this strip
        // itself. The attribute must be cleared again, or the strip would get no more mouse
        // events.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        QWidget* under = window()->childAt(mapTo(window(), at.toPoint()));
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // The hit may be a child inside a button, so the parents are tried too. A disabled button
        // gives null, which leaves the press to the resize.
        for (; under && !under->isWindow(); under = under->parentWidget())
            if (auto* button = qobject_cast<QAbstractButton*>(under))
                return button->isEnabled() ? button : nullptr;
        return nullptr;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        setCursor(buttonUnder(event->position()) ? Qt::PointingHandCursor : m_cursor);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressed = buttonUnder(event->position());
        if (m_pressed) {
            event->accept();
            return;
        }
        // Null until the window has a native window, hence the test below.
        QWindow* handle = window()->windowHandle();
        // A maximised window keeps its size; elsewhere the window system drives the resize.
        if (event->button() == Qt::LeftButton && handle && !window()->isMaximized() && !window()->isFullScreen())
            handle->startSystemResize(m_edges);
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Null if the button was destroyed since the press. Letting go away from the button
        // cancels the click.
        QAbstractButton* pressed = std::exchange(m_pressed, nullptr);
        if (pressed && event->button() == Qt::LeftButton && buttonUnder(event->position()) == pressed)
            pressed->click();
        event->accept();
    }

private:
    Qt::Edges m_edges;
    Qt::CursorShape m_cursor = Qt::ArrowCursor;
    QPointer<QAbstractButton> m_pressed;
};

} // namespace

void ResizeEdges::attach(QWidget& window)
{
    if (window.findChild<ResizeEdges*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new ResizeEdges(window);
}

ResizeEdges::ResizeEdges(QWidget& window) : QObject(&window), m_window(window)
{
    for (const Qt::Edges edges : {Qt::Edges(Qt::TopEdge), Qt::Edges(Qt::BottomEdge), Qt::Edges(Qt::LeftEdge),
                                  Qt::Edges(Qt::RightEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                                  Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge})
        m_handles << new Handle(edges, &window);
    // Installed after the loop, so adding the eight handles does not call place() for each one.
    window.installEventFilter(this);
    place();
}

bool ResizeEdges::eventFilter(QObject* watched, QEvent* event)
{
    // Children added later would cover the handles; keep them on top.
    if (watched == &m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                                 event->type() == QEvent::ChildAdded || event->type() == QEvent::WindowStateChange))
        place();
    return QObject::eventFilter(watched, event);
}

void ResizeEdges::place()
{
    // With w = 800, h = 600, t = 5 and c = 12, say, the top strip is (12, 0, 776, 5) and the
    // bottom right corner (788, 588, 12, 12): they meet without overlapping.
    const int w = m_window.width();
    const int h = m_window.height();
    const int t = thickness;
    const int c = corner;
    const bool fixed = m_window.isMaximized() || m_window.isFullScreen();
    for (QWidget* widget : m_handles) {
        const Qt::Edges edges = static_cast<Handle*>(widget)->edges();
        QRect box;
        if (edges == Qt::TopEdge)
            box = QRect(c, 0, w - 2 * c, t);
        else if (edges == Qt::BottomEdge)
            box = QRect(c, h - t, w - 2 * c, t);
        else if (edges == Qt::LeftEdge)
            box = QRect(0, c, t, h - 2 * c);
        else if (edges == Qt::RightEdge)
            box = QRect(w - t, c, t, h - 2 * c);
        else
            box = QRect((edges & Qt::LeftEdge) ? 0 : w - c, (edges & Qt::TopEdge) ? 0 : h - c, c, c);
        widget->setGeometry(box);
        widget->setVisible(!fixed);
        // Raising a handle sends the window none of the events the filter acts on, so place() does
        // not set itself off again.
        widget->raise();
    }
}
