#include "core/drawer/DrawerWidth.h"

#include <algorithm>
#include <cmath>

namespace DrawerWidth {

double maximum(double window)
{
    // A window width that is no finite number (a view not laid out yet) leaves the narrowest drawer.
    if (!std::isfinite(window))
        return minimum;
    return std::max(minimum, std::min(window - terminalMinimum, window * 0.5));
}

double clamp(double width, double window)
{
    if (std::isnan(width))
        return minimum;
    return std::min(std::max(width, minimum), maximum(window));
}

double restored(std::optional<double> stored, double window)
{
    if (stored && std::isfinite(*stored) && *stored > 0)
        return clamp(*stored, window);
    return std::min(defaultWidth, maximum(window));
}

Drag drag(double start, double translation, double window)
{
    const double proposed = start - translation;
    // A broken gesture (NaN) keeps the drawer open at its narrowest rather than closing it.
    if (proposed < minimum - collapseOvershoot)
        return Drag::collapse();
    return Drag::width(clamp(proposed, window));
}

double contentScale(double width)
{
    if (std::isnan(width))
        return 1.0;
    return std::clamp(width / defaultWidth, 1.0, 1.5);
}

} // namespace DrawerWidth
