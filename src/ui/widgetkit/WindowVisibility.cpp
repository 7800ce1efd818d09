#include "ui/widgetkit/WindowVisibility.h"

#include <QWidget>
#include <QWindow>

namespace {

constexpr char kObscured[] = "quorObscured";
constexpr char kAssumedVisible[] = "quorAssumedVisible";

} // namespace

void setWindowObscured(QWindow* window, bool obscured)
{
    if (window && windowObscured(window) != obscured)
        window->setProperty(kObscured, obscured);
}

bool windowObscured(const QWindow* window)
{
    return window && window->property(kObscured).toBool();
}

void setWindowAssumedVisible(QWindow* window, bool on)
{
    if (window)
        window->setProperty(kAssumedVisible, on);
}

bool windowAssumedVisible(const QWindow* window)
{
    return window && window->property(kAssumedVisible).toBool();
}

bool quorVisible(const QWindow* window)
{
    if (windowAssumedVisible(window))
        return true;
    return window && window->isVisible() && window->isExposed() && !(window->windowStates() & Qt::WindowMinimized) &&
           !windowObscured(window);
}

bool shownWithinParents(const QWidget* widget)
{
    QRect area = widget->rect();
    // A widget of no size has nothing to judge by; its parents' visibility decides alone.
    if (area.isEmpty())
        return true;
    for (const QWidget* child = widget; !child->isWindow() && child->parentWidget(); child = child->parentWidget()) {
        area = area.translated(child->pos()) & child->parentWidget()->rect();
        if (area.isEmpty())
            return false;
    }
    return true;
}

bool quorVisible(const QWidget* widget)
{
    // The override is about windows; a widget that is not shown at all, or scrolled out of its parents'
    // view, stays invisible.
    if (!widget || !widget->isVisible() || !shownWithinParents(widget))
        return false;
    const QWidget* top = widget->window();
    if (windowAssumedVisible(top->windowHandle()))
        return true;
    return !top->isMinimized() && quorVisible(top->windowHandle());
}
