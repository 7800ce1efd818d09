#pragma once
// How wide the drawer beside the terminal may be, how a stored width comes back, what a finished divider
// drag means and how much a wide drawer scales its widgets. Widths are logical points.
#include <QString>
#include <optional>

namespace DrawerWidth {

inline const QString key = QStringLiteral("drawerWidth");
inline constexpr double defaultWidth = 370; // also the width at which widgets draw at scale 1
inline constexpr double minimum = 300;
inline constexpr double collapseOvershoot = 80; // how far below the minimum a drag closes the drawer
inline constexpr double terminalMinimum = 420;  // what the terminal keeps in narrow windows

// The outcome of a divider drag: a new width, or closing the drawer.
struct Drag {
    enum class Kind { width, collapse };
    Kind kind = Kind::collapse;
    double value = 0; // the width, for Kind::width

    static Drag width(double points) { return {Kind::width, points}; }
    static Drag collapse() { return {Kind::collapse, 0}; }

    bool operator==(const Drag& other) const
    {
        return kind == other.kind && (kind == Kind::collapse || value == other.value);
    }
};

// At least 300; up to half the window, but leaving the terminal 420 in windows of 720 to 840.
double maximum(double window);
double clamp(double width, double window);
// A stored width that is no positive finite number counts as none: the default, within the maximum.
double restored(std::optional<double> stored, double window);
// Dragging left widens; a proposal under 220 collapses.
Drag drag(double start, double translation, double window);
// width / 370, within 1…1.5.
double contentScale(double width);

} // namespace DrawerWidth
