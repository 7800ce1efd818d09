#include "platform/UserIdleSeconds.h"

#include "platform/RuntimeLibrary.h"

#include <QGuiApplication>
#include <cmath>

// Xlib's macros (None, Bool, Status...) collide with Qt's names, so its headers come last.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// libXss (with libXext under it), opened when the idle time is first asked for rather than linked: the
// way to the first frame does not need it.
struct ScreenSaverLibrary {
    RuntimeLibrary library{"libXss.so.1"};
    decltype(&::XScreenSaverQueryExtension) queryExtension = nullptr;
    decltype(&::XScreenSaverQueryInfo) queryInfo = nullptr;

    bool load()
    {
        return library.load([this](RuntimeLibrary& xss) {
            xss.find(queryExtension, "XScreenSaverQueryExtension");
            xss.find(queryInfo, "XScreenSaverQueryInfo");
        });
    }
};

} // namespace

namespace UserIdleSeconds {

std::optional<double> current()
{
    auto* app = qGuiApp;
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    static ScreenSaverLibrary xss;
    if (!xss.load())
        return std::nullopt;
    int eventBase = 0;
    int errorBase = 0;
    if (!xss.queryExtension(display, &eventBase, &errorBase))
        return std::nullopt;
    XScreenSaverInfo info{};
    if (!xss.queryInfo(display, DefaultRootWindow(display), &info))
        return std::nullopt;
    const double seconds = double(info.idle) / 1000.0;
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace UserIdleSeconds
