/*
 * Hears the X events of Qt's own connection through a native event filter and turns them into
 * reports of whether a top-level window is fully covered. The constructor and each MapNotify go
 * through selectVisibility(), since the server sends VisibilityNotify only to a client that
 * selected it on that window. Events are matched to windows by X id, and ids that belong to no
 * top-level window are dropped.
 */
#include "platform/X11VisibilityWatch.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

QWindow* topLevelFor(xcb_window_t id)
{
    // The handle is checked first because winId() would create a native window for one that has
    // none yet.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() && window->winId() == WId(id))
            return window;
    return nullptr;
}

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11VisibilityWatch::X11VisibilityWatch(Report report) : m_report(std::move(report))
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !connection())
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Tells the destructor that there is a filter to remove; it stays false where the constructor
    // returned early.
    m_installed = true;
    // Windows mapped before the watch began.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() && window->isVisible())
            selectVisibility(unsigned(window->winId()));
}

X11VisibilityWatch::~X11VisibilityWatch()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11VisibilityWatch::selectVisibility(unsigned int window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // The event mask is one per client and window: add to Qt's own rather than replace it.
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (!attributes)
        return;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    const bool already = attributes->your_event_mask & XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    // Asked again at every map, so a mask that already has the bit costs no second request.
    if (already)
        return;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

bool X11VisibilityWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client with SendEvent; masking it off leaves the
    // type code.
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        // The two ids differ when the event was selected on the parent, so only the window's own
        // notice counts.
        if (map->event == map->window && topLevelFor(map->window))
            selectVisibility(map->window);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        if (unmap->event == unmap->window)
            if (QWindow* window = topLevelFor(unmap->window))
                m_report(window, false);
        break;
    }
    case XCB_VISIBILITY_NOTIFY: {
        const auto* visibility = reinterpret_cast<xcb_visibility_notify_event_t*>(event);
        if (QWindow* window = topLevelFor(visibility->window))
            m_report(window, visibility->state == XCB_VISIBILITY_FULLY_OBSCURED);
        break;
    }
    default:
        break;
    }
    return false; // Qt handles every event as before
}
