/*
 * Turns an iconic start state in a window's WM_HINTS back to normal, reading the property over
 * Qt's own Xlib connection and writing it back with the other hints as they were. A window without
 * a native handle is left alone.
 */
#include "platform/X11MapState.h"

#include <QGuiApplication>
#include <QWindow>

// Xlib's macros (None, Bool, Status...) collide with Qt's names, so its headers come last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display* displayOf(const QWindow* window)
{
    if (!window || !window->handle() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

namespace X11MapState {

void comeUpNormal(QWindow* window)
{
    Display* display = displayOf(window);
    if (!display)
        return;
    const auto id = ::Window(window->winId());
    XWMHints* hints = XGetWMHints(display, id);
    if (!hints)
        return;
    // XSetWMHints replaces the whole property, so the struct just read is edited and not built
    // anew.
    if ((hints->flags & StateHint) && hints->initial_state == IconicState) {
        hints->initial_state = NormalState;
        XSetWMHints(display, id, hints);
        XFlush(display);
    }
    XFree(hints);
}

} // namespace X11MapState
