/*
 * Limits width and height separately: 900x450 on an 800x500 area becomes 800x450.
 */
#include "ui/kit/ScreenFit.h"

#include <QScreen>
#include <QWidget>

namespace ScreenFit {

QSize bounded(const QSize& least, const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    return screen ? least.boundedTo(screen->availableSize()) : least;
}

} // namespace ScreenFit
