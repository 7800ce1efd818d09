#include "ui/widgetkit/WindowVisibility.h"

#include "core/shell/VisibilityOverride.h"

#include <QWidget>
#include <QWindow>

namespace {

constexpr char kObscured[] = "quorObscured";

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

bool quorVisible(const QWindow* window)
{
    if (VisibilityOverride::assumeVisible())
        return true;
    return window && window->isVisible() && window->isExposed() && !(window->windowStates() & Qt::WindowMinimized) &&
           !windowObscured(window);
}

bool quorVisible(const QWidget* widget)
{
    // The override is about windows; a widget that is not shown at all stays invisible.
    if (!widget || !widget->isVisible())
        return false;
    if (VisibilityOverride::assumeVisible())
        return true;
    const QWidget* top = widget->window();
    return !top->isMinimized() && quorVisible(top->windowHandle());
}
