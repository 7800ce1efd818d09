#pragma once
// What the screen shows: the X server's own pixels over a rectangle, read from the root window
// (GetImage on the root) on the program's display connection. A window that is not mapped, or mapped
// but never drawn, or covered by another, counts as what the screen shows there, whatever the window's
// own image holds; the picture a window or its backing store would give is never asked for.
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace RootPixels {

// The screen's pixels over `area` (screen coordinates, clipped to the root); a null image where there
// is no X display or the server answers in a layout other than 24-bit colour in 32-bit pixels.
inline QImage grab(const QRect& area)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return {};
    const QRect shown = area.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    if (shown.isEmpty())
        return {};
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(shown.x()),
                                          int16_t(shown.y()), uint16_t(shown.width()), uint16_t(shown.height()), ~0u),
                            nullptr);
    if (!reply)
        return {};
    QImage image;
    const int bytes = xcb_get_image_data_length(reply);
    if (reply->depth == 24 && bytes == shown.width() * shown.height() * 4) {
        image = QImage(shown.size(), QImage::Format_RGB32);
        for (int y = 0; y < shown.height(); ++y)
            std::memcpy(image.scanLine(y), xcb_get_image_data(reply) + y * shown.width() * 4,
                        size_t(shown.width()) * 4);
    }
    std::free(reply);
    return image;
}

// The mean brightness (0 to 1) of an image; 0 for a null one.
inline double mean(const QImage& image)
{
    if (image.isNull())
        return 0;
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            sum += qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]);
    }
    return sum / (3.0 * 255.0 * image.width() * image.height());
}

// The mean brightness of the screen over `area`.
inline double mean(const QRect& area)
{
    return mean(grab(area));
}

} // namespace RootPixels
