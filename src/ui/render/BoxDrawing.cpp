/*
 * Turns a box-drawing or block-element code point into filled rectangles or an antialiased path
 * inside one cell, working in whole device pixels. draw() rounds the cell's edges, sizes the
 * strokes in a Geometry and sets up a Canvas, which the helpers paint through in cell coordinates.
 * From there the code point picks the path: block elements go to drawBlock(), entries with packed
 * arms to drawArms(), and zero entries to the dash table or, failing that, to drawArcOrDiagonal().
 * The painter must be scaled to device pixels before a helper runs, and its state is restored at
 * the end.
 */
#include "ui/render/BoxDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

namespace BoxDrawing {
namespace {

// Line weight of one arm of a box-drawing character.
enum Weight : uint8_t { None = 0, Light = 1, Heavy = 2, Double = 3 };

// Arms packed as up, right, down, left (2 bits each).
constexpr uint8_t B(int up, int right, int down, int left)
{
    // Two bits hold a weight from 0 to 3. B(0,1,1,0), a light corner going right and down, packs
    // to 1 << 4 | 1 << 2 = 20. A zero byte means no arms at all, which draw() uses to tell the
    // special shapes apart.
    return uint8_t(up << 6 | right << 4 | down << 2 | left);
}

// U+2500..U+257F. Zero entries are the dashed lines, arcs and diagonals, drawn separately.
// clang-format off
constexpr std::array<uint8_t, 128> kArms = {
    B(0,1,0,1), B(0,2,0,2), B(1,0,1,0), B(2,0,2,0), 0, 0, 0, 0, 0, 0, 0, 0,     // 2500
    B(0,1,1,0), B(0,2,1,0), B(0,1,2,0), B(0,2,2,0),                             // 250C
    B(0,0,1,1), B(0,0,1,2), B(0,0,2,1), B(0,0,2,2),                             // 2510
    B(1,1,0,0), B(1,2,0,0), B(2,1,0,0), B(2,2,0,0),                             // 2514
    B(1,0,0,1), B(1,0,0,2), B(2,0,0,1), B(2,0,0,2),                             // 2518
    B(1,1,1,0), B(1,2,1,0), B(2,1,1,0), B(1,1,2,0),                             // 251C
    B(2,1,2,0), B(2,2,1,0), B(1,2,2,0), B(2,2,2,0),                             // 2520
    B(1,0,1,1), B(1,0,1,2), B(2,0,1,1), B(1,0,2,1),                             // 2524
    B(2,0,2,1), B(2,0,1,2), B(1,0,2,2), B(2,0,2,2),                             // 2528
    B(0,1,1,1), B(0,1,1,2), B(0,2,1,1), B(0,2,1,2),                             // 252C
    B(0,1,2,1), B(0,1,2,2), B(0,2,2,1), B(0,2,2,2),                             // 2530
    B(1,1,0,1), B(1,1,0,2), B(1,2,0,1), B(1,2,0,2),                             // 2534
    B(2,1,0,1), B(2,1,0,2), B(2,2,0,1), B(2,2,0,2),                             // 2538
    B(1,1,1,1), B(1,1,1,2), B(1,2,1,1), B(1,2,1,2),                             // 253C
    B(2,1,1,1), B(1,1,2,1), B(2,1,2,1), B(2,1,1,2),                             // 2540
    B(2,2,1,1), B(1,1,2,2), B(1,2,2,1), B(2,2,1,2),                             // 2544
    B(1,2,2,2), B(2,1,2,2), B(2,2,2,1), B(2,2,2,2),                             // 2548
    0, 0, 0, 0,                                                                 // 254C
    B(0,3,0,3), B(3,0,3,0), B(0,3,1,0), B(0,1,3,0),                             // 2550
    B(0,3,3,0), B(0,0,1,3), B(0,0,3,1), B(0,0,3,3),                             // 2554
    B(1,3,0,0), B(3,1,0,0), B(3,3,0,0), B(1,0,0,3),                             // 2558
    B(3,0,0,1), B(3,0,0,3), B(1,3,1,0), B(3,1,3,0),                             // 255C
    B(3,3,3,0), B(1,0,1,3), B(3,0,3,1), B(3,0,3,3),                             // 2560
    B(0,3,1,3), B(0,1,3,1), B(0,3,3,3), B(1,3,0,3),                             // 2564
    B(3,1,0,1), B(3,3,0,3), B(1,3,1,3), B(3,1,3,1),                             // 2568
    B(3,3,3,3), 0, 0, 0,                                                        // 256C
    0, 0, 0, 0,                                                                 // 2570
    B(0,0,0,1), B(1,0,0,0), B(0,1,0,0), B(0,0,1,0),                             // 2574
    B(0,0,0,2), B(2,0,0,0), B(0,2,0,0), B(0,0,2,0),                             // 2578
    B(0,2,0,1), B(1,0,2,0), B(0,1,0,2), B(2,0,1,0),                             // 257C
};
// clang-format on

// Everything is computed in device pixels of one cell, W x H, with the origin at the cell's corner.
struct Geometry {
    int W = 0, H = 0;
    int light = 1;
    int heavy = 3;
    int xl = 0, xr = 0; // left edges of the two strokes of a vertical double line
    int yt = 0, yb = 0; // top edges of the two strokes of a horizontal double line

    // For a cell of 9 x 18 pixels: light is 1, heavy 3, the double strokes start at x 3 and 5 and
    // at y 7 and 9. The examples below use this cell.
    Geometry(int w, int h) : W(w), H(h)
    {
        // Integer division, held to at least 1 so that lines stay visible in cells under 9 pixels.
        light = std::max(1, std::min(W, H) / 9);
        heavy = light * 2 + 1;
        // A double line is stroke, gap, stroke, each one light width, and is centred as a band of
        // three. That leaves a light line lying in the gap: at x 4 in a 9 pixel cell, between
        // strokes at 3 and 5.
        xl = (W - 3 * light) / 2;
        xr = xl + 2 * light;
        yt = (H - 3 * light) / 2;
        yb = yt + 2 * light;
    }
    int thickness(int weight) const { return weight == Heavy ? heavy : weight == Double ? 3 * light : light; }
    int bandX(int w) const { return (W - w) / 2; } // left edge of a centred vertical line w wide
    int bandY(int w) const { return (H - w) / 2; } // top edge of a centred horizontal line w high
};

// Paints in cell coordinates by adding the cell's origin. It holds the painter by reference, so it
// must not outlive it, and it counts on draw() having scaled the painter so that one unit is one
// device pixel.
class Canvas {
public:
    Canvas(QPainter& p, QPoint origin, const QColor& color) : m_p(p), m_origin(origin), m_color(color) {}
    void rect(int x0, int y0, int x1, int y1)
    {
        // The end coordinates are exclusive, so x1 - x0 is the width. Empty or reversed spans are
        // skipped, so callers may pass a span that has shrunk to nothing.
        if (x1 > x0 && y1 > y0)
            m_p.fillRect(QRect(m_origin.x() + x0, m_origin.y() + y0, x1 - x0, y1 - y0), m_color);
    }
    void rect(int x0, int y0, int x1, int y1, const QColor& c)
    {
        if (x1 > x0 && y1 > y0)
            m_p.fillRect(QRect(m_origin.x() + x0, m_origin.y() + y0, x1 - x0, y1 - y0), c);
    }
    // Antialiasing is switched on for curves and slanted lines and undone by restore(), since
    // rectangles painted later rely on it being off. Flat caps add no length beyond the path's
    // ends, where square or round ones would reach half a line width further.
    void stroke(const QPainterPath& path, int width)
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.translate(m_origin);
        m_p.setPen(QPen(m_color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawPath(path);
        m_p.restore();
    }
    const QColor& color() const { return m_color; }

private:
    QPainter& m_p;
    QPoint m_origin;
    QColor m_color;
};

// Draws up to four arms, each from its cell edge inwards. How far an arm runs at the centre
// depends on the lines crossing it, so the extents of the perpendicular lines are worked out first
// and the lambdas share them.
void drawArms(Canvas& c, const Geometry& g, uint8_t arms)
{
    // The reverse of B(): up sits in the top two bits, left in the lowest two.
    const int up = arms >> 6 & 3, right = arms >> 4 & 3, down = arms >> 2 & 3, left = arms & 3;
    const int lt = g.light;
    const bool vDouble = up == Double || down == Double;
    const bool hDouble = left == Double || right == Double;

    // Extent of the vertical lines at the centre, for horizontal arms that meet them.
    int vLeft = g.W, vRight = 0;
    // Takes the union of the single vertical bands. With a heavy up arm (3 to 6) and a light down
    // arm (4 to 5) it gives vLeft 3 and vRight 6. With no such arm vLeft stays at W and vRight at
    // 0, which the tests below read as "no single vertical line".
    for (int w : {up, down})
        if (w != None && w != Double) {
            vLeft = std::min(vLeft, g.bandX(g.thickness(w)));
            vRight = std::max(vRight, g.bandX(g.thickness(w)) + g.thickness(w));
        }
    int hTop = g.H, hBottom = 0;
    // The same union for the horizontal arms: hTop stays at H and hBottom at 0 when there is no
    // single horizontal line.
    for (int w : {left, right})
        if (w != None && w != Double) {
            hTop = std::min(hTop, g.bandY(g.thickness(w)));
            hBottom = std::max(hBottom, g.bandY(g.thickness(w)) + g.thickness(w));
        }

    // Single and heavy arms: one band from the edge to where the perpendicular lines are.
    auto horizontal = [&](int weight, bool toRight) {
        const int t = g.thickness(weight), y = g.bandY(t);
        int from, to;
        // Against a double vertical line, a right arm that has a left partner starts at the left
        // stroke, so the two together cross both strokes. Without a partner it starts at the right
        // stroke if the double line passes through (U+255F), keeping the gap open, but at the left
        // stroke if the double line ends here (U+2553), so that it caps both strokes.
        if (toRight) {
            to = g.W;
            if (vDouble)
                from = left != None ? g.xl : (up == Double && down == Double) ? g.xr : g.xl;
            else
                from = vLeft < g.W ? vLeft : g.bandX(t);
        } else {
            // The mirror image: the arm begins at the cell's left edge, and the same cases choose
            // where it ends, with lt added because ends are exclusive.
            from = 0;
            if (vDouble)
                to = right != None ? g.xr + lt : (up == Double && down == Double) ? g.xl + lt : g.xr + lt;
            else
                to = vRight > 0 ? vRight : g.bandX(t) + t;
        }
        c.rect(from, y, to, y + t);
    };
    // The cases of the horizontal arm turned by a quarter. Under a double line that passes
    // through, a lone down arm starts at the lower stroke (U+2564, y 9); under a double corner it
    // starts at the upper stroke (U+2552, y 7).
    auto vertical = [&](int weight, bool downward) {
        const int t = g.thickness(weight), x = g.bandX(t);
        int from, to;
        if (downward) {
            to = g.H;
            if (hDouble)
                from = up != None ? g.yt : (left == Double && right == Double) ? g.yb : g.yt;
            else
                from = hTop < g.H ? hTop : g.bandY(t);
        } else {
            from = 0;
            if (hDouble)
                to = down != None ? g.yb + lt : (left == Double && right == Double) ? g.yt + lt : g.yb + lt;
            else
                to = hBottom > 0 ? hBottom : g.bandY(t) + t;
        }
        c.rect(x, from, x + t, to);
    };

    // Double arms: two light strokes; where they meet another double line they turn its corners.
    auto horizontalDouble = [&](bool toRight) {
        int startTop, startBottom; // toRight: where each stroke starts; else where it ends
        if (vDouble) {
            // A stroke stops at the near vertical stroke if the double line continues on its side,
            // and otherwise runs on to the far one. In U+2554 nothing goes up, so the top stroke
            // starts at x 3, while the bottom one starts at x 5. In U+256C both start at 5 and the
            // left arm's end at 4, which leaves the centre open.
            if (toRight) {
                startTop = up == Double ? g.xr : g.xl;
                startBottom = down == Double ? g.xr : g.xl;
            } else {
                startTop = up == Double ? g.xl + lt : g.xr + lt;
                startBottom = down == Double ? g.xl + lt : g.xr + lt;
            }
        } else if (vLeft < g.W) {
            // A single vertical line: both strokes run to its far edge, so they join it without a
            // gap.
            startTop = startBottom = toRight ? vLeft : vRight;
        } else {
            // No vertical line: the arms meet at the middle. In U+2550 the left arm covers 0 to 4
            // and the right one 4 to 9, without overlap.
            startTop = startBottom = g.W / 2;
        }
        if (toRight) {
            c.rect(startTop, g.yt, g.W, g.yt + lt);
            c.rect(startBottom, g.yb, g.W, g.yb + lt);
        } else {
            c.rect(0, g.yt, startTop, g.yt + lt);
            c.rect(0, g.yb, startBottom, g.yb + lt);
        }
    };
    auto verticalDouble = [&](bool downward) {
        int leftStroke, rightStroke;
        // Here left and right decide the ends, as up and down do for the horizontal strokes. In
        // U+2554 the left stroke starts at y 7 and the right one at y 9, which closes the outer
        // corner at (3, 7) and the inner one at (5, 9).
        if (hDouble) {
            if (downward) {
                leftStroke = left == Double ? g.yb : g.yt;
                rightStroke = right == Double ? g.yb : g.yt;
            } else {
                leftStroke = left == Double ? g.yt + lt : g.yb + lt;
                rightStroke = right == Double ? g.yt + lt : g.yb + lt;
            }
        } else if (hTop < g.H) {
            leftStroke = rightStroke = downward ? hTop : hBottom;
        } else {
            leftStroke = rightStroke = g.H / 2;
        }
        if (downward) {
            c.rect(g.xl, leftStroke, g.xl + lt, g.H);
            c.rect(g.xr, rightStroke, g.xr + lt, g.H);
        } else {
            c.rect(g.xl, 0, g.xl + lt, leftStroke);
            c.rect(g.xr, 0, g.xr + lt, rightStroke);
        }
    };

    if (right == Double)
        horizontalDouble(true);
    else if (right != None)
        horizontal(right, true);
    if (left == Double)
        horizontalDouble(false);
    else if (left != None)
        horizontal(left, false);
    if (down == Double)
        verticalDouble(true);
    else if (down != None)
        vertical(down, true);
    if (up == Double)
        verticalDouble(false);
    else if (up != None)
        vertical(up, false);
}

// Splits the cell into `count` equal periods and inks the first half of each, so the cell ends in
// a gap and the pattern carries on into the next cell.
void drawDashes(Canvas& c, const Geometry& g, bool horizontal, int weight, int count)
{
    const int t = g.thickness(weight);
    const int length = horizontal ? g.W : g.H;
    for (int i = 0; i < count; ++i) {
        // Rounding from the full length each time keeps errors from adding up. Three dashes over 9
        // pixels cover 0 to 2, 3 to 5 and 6 to 8. A dash that rounds to nothing is widened to one
        // pixel below.
        const int a = int(std::lround(double(length) * i / count));
        const int b = int(std::lround(double(length) * (i + 0.5) / count));
        if (horizontal)
            c.rect(a, g.bandY(t), std::max(b, a + 1), g.bandY(t) + t);
        else
            c.rect(g.bandX(t), a, g.bandX(t) + t, std::max(b, a + 1));
    }
}

// Builds a path along the centre line of a light stroke and strokes it at that width. Arcs are a
// quarter circle with straight pieces out to the two cell edges.
void drawArcOrDiagonal(Canvas& c, const Geometry& g, char32_t cp)
{
    const qreal lt = g.light;
    // The middle of the centred light band, so an arc's end covers the same pixels as a light arm
    // in the neighbouring cell: x 4.5 in a 9 pixel cell, inking 4 to 5.
    const qreal cx = g.bandX(g.light) + lt / 2, cy = g.bandY(g.light) + lt / 2;
    // The shortest distance from the centre to an edge, so the curve stays within the cell. At 9 x
    // 18 it is 4.5, and the rest of the height is the straight piece.
    const qreal r = std::min({cx, cy, g.W - cx, g.H - cy});
    QPainterPath path;
    switch (cp) {
    case 0x256D: // down and right
        path.moveTo(cx, g.H);
        path.lineTo(cx, cy + r);
        // Angles in arcTo() run counter-clockwise from three o'clock. This one starts at 180, the
        // point lineTo() has just reached, and sweeps -90 to the top of the circle, at height cy.
        // A start angle that did not match would add a stray connecting line.
        path.arcTo(QRectF(cx, cy, 2 * r, 2 * r), 180, -90);
        path.lineTo(g.W, cy);
        break;
    case 0x256E: // down and left
        path.moveTo(0, cy);
        path.lineTo(cx - r, cy);
        path.arcTo(QRectF(cx - 2 * r, cy, 2 * r, 2 * r), 90, -90);
        path.lineTo(cx, g.H);
        break;
    case 0x256F: // up and left
        path.moveTo(cx, 0);
        path.lineTo(cx, cy - r);
        path.arcTo(QRectF(cx - 2 * r, cy - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(0, cy);
        break;
    case 0x2570: // up and right
        path.moveTo(cx, 0);
        path.lineTo(cx, cy - r);
        path.arcTo(QRectF(cx, cy - 2 * r, 2 * r, 2 * r), 180, 90);
        path.lineTo(g.W, cy);
        break;
    case 0x2571:
        path.moveTo(g.W, 0);
        path.lineTo(0, g.H);
        break;
    case 0x2572:
        path.moveTo(0, 0);
        path.lineTo(g.W, g.H);
        break;
    case 0x2573:
        path.moveTo(g.W, 0);
        path.lineTo(0, g.H);
        path.moveTo(0, 0);
        path.lineTo(g.W, g.H);
        break;
    // Other code points draw nothing.
    default:
        return;
    }
    c.stroke(path, g.light);
}

// Expects a code point from U+2580 to U+259F. The ranges are tested in turn and each returns, so
// that the ones left at the end are exactly those of the quadrant table.
void drawBlock(Canvas& c, const Geometry& g, char32_t cp)
{
    const int W = g.W, H = g.H;
    // Eighths are rounded from the full size, so eight of them give exactly the cell and U+2588
    // fills it.
    auto eighthH = [&](int n) { return int(std::lround(H * n / 8.0)); };
    auto eighthW = [&](int n) { return int(std::lround(W * n / 8.0)); };
    // Rounded like the eighths: at 9 pixels wide mx is 5, as is eighthW(4), so the left half
    // (U+258C) and the right half (U+2590) meet without a gap or an overlap.
    const int mx = int(std::lround(W / 2.0)), my = int(std::lround(H / 2.0));
    if (cp == 0x2580)
        return c.rect(0, 0, W, my);
    // These grow from the bottom by one eighth per code point: U+2583 in a cell 18 high is 7
    // pixels, rows 11 to 17.
    if (cp >= 0x2581 && cp <= 0x2588)
        return c.rect(0, H - eighthH(int(cp - 0x2580)), W, H);
    // These shrink as the code point rises, from seven eighths at U+2589 to one eighth at U+258F,
    // hence the subtraction from 0x2590.
    if (cp >= 0x2589 && cp <= 0x258F)
        return c.rect(0, 0, eighthW(int(0x2590 - cp)), H);
    if (cp == 0x2590)
        return c.rect(mx, 0, W, H);
    // The shades are an even fill at 1/4, 2/4 and 3/4 of the colour's own alpha, so a translucent
    // colour stays proportionally lighter.
    if (cp >= 0x2591 && cp <= 0x2593) {
        QColor shade = c.color();
        shade.setAlphaF(shade.alphaF() * (cp - 0x2590) / 4.0);
        return c.rect(0, 0, W, H, shade);
    }
    if (cp == 0x2594)
        return c.rect(0, 0, W, eighthH(1));
    if (cp == 0x2595)
        return c.rect(W - eighthW(1), 0, W, H);
    // Quadrants: upper left 1, upper right 2, lower left 4, lower right 8.
    // clang-format off
    static constexpr std::array<uint8_t, 10> kQuadrants = {
        4, 8, 1, 1 | 4 | 8, 1 | 8, 1 | 2 | 4, 1 | 2 | 8, 2, 2 | 4, 2 | 4 | 8,
    };
    // clang-format on
    const uint8_t q = kQuadrants[cp - 0x2596];
    // One glyph can set several bits, so these are separate tests. U+2599 is entry 3, 1 | 4 | 8:
    // all but the upper right. The quadrants share the edges mx and my, so they fit together.
    if (q & 1)
        c.rect(0, 0, mx, my);
    if (q & 2)
        c.rect(mx, 0, W, my);
    if (q & 4)
        c.rect(0, my, mx, H);
    if (q & 8)
        c.rect(mx, my, W, H);
}

} // namespace

bool handles(char32_t cp)
{
    // Both bounds matter to draw(): it indexes kArms by the offset from 0x2500, and the quadrant
    // table ends at 0x259F.
    return cp >= 0x2500 && cp <= 0x259F;
}

void draw(QPainter& painter, const QRect& cell, qreal dpr, char32_t cp, const QColor& color)
{
    if (!handles(cp) || cell.isEmpty())
        return;
    // Device-pixel edges of the cell: neighbours share them exactly, so their lines meet.
    const int x0 = int(std::lround(cell.left() * dpr)), y0 = int(std::lround(cell.top() * dpr));
    // left() + width() is the exclusive edge; QRect::right() is one less and would leave a gap. At
    // a ratio of 1.5, cells 9 wide have edges at 0, 14 and 27, so neighbours may differ by a pixel
    // in width and the geometry is worked out per cell.
    const int x1 = int(std::lround((cell.left() + cell.width()) * dpr));
    const int y1 = int(std::lround((cell.top() + cell.height()) * dpr));
    const Geometry g(x1 - x0, y1 - y0);

    painter.save();
    // Cancels the device pixel ratio, so that one unit is one device pixel and the rounded edges
    // land on whole pixels.
    painter.scale(1 / dpr, 1 / dpr);
    painter.setRenderHint(QPainter::Antialiasing, false);
    Canvas c(painter, QPoint(x0, y0), color);
    // Must come before the table lookup: kArms has 128 entries and ends at U+257F.
    if (cp >= 0x2580) {
        drawBlock(c, g, cp);
    } else if (const uint8_t arms = kArms[cp - 0x2500]) {
        drawArms(c, g, arms);
    } else {
        // Dashed lines: code point, horizontal, weight, dashes per cell.
        struct Dash {
            char32_t cp;
            bool horizontal;
            Weight weight;
            int count;
        };
        static constexpr Dash kDashes[] = {
            {0x2504, true, Light, 3}, {0x2505, true, Heavy, 3}, {0x2506, false, Light, 3}, {0x2507, false, Heavy, 3},
            {0x2508, true, Light, 4}, {0x2509, true, Heavy, 4}, {0x250A, false, Light, 4}, {0x250B, false, Heavy, 4},
            {0x254C, true, Light, 2}, {0x254D, true, Heavy, 2}, {0x254E, false, Light, 2}, {0x254F, false, Heavy, 2},
        };
        bool dashed = false;
        for (const Dash& d : kDashes)
            if (d.cp == cp) {
                drawDashes(c, g, d.horizontal, d.weight, d.count);
                dashed = true;
            }
        // The zero entries that are no dashes are U+256D to U+2573, the arcs and diagonals.
        if (!dashed)
            drawArcOrDiagonal(c, g, cp);
    }
    painter.restore();
}

} // namespace BoxDrawing
