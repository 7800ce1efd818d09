/*
 * Finds a symbol by name in up to three places and returns it as a one-colour pixmap: an SVG
 * picture, a drawing function from the table here, or a text glyph from Symbols. The drawings
 * measure in fractions of the side length s, so one function serves all sizes, and they rely on
 * the pen and empty brush that pixmap() sets up. Results made here stay cached for the life of the
 * process, while pictures go through the image cache of SymbolIcon instead. QPixmap and the
 * unlocked static cache tie calls to the GUI thread.
 */
#include "ui/kit/ChromeSymbol.h"

#include "ui/kit/SymbolIcon.h"
#include "ui/kit/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&, qreal)>;

// Draws two strokes back from the tip, 35 degrees to either side of the direction towards `from`.
// That point gives only the direction, so its distance does not matter, but it must differ from
// the tip.
void arrowHead(QPainter& p, QPointF tip, QPointF from, qreal length)
{
    // The line starts at the tip because setLength() and setAngle() move only the end point, which
    // keeps both strokes joined there. In "shuffle" the direction is 180 degrees, so the strokes
    // lie at 215 and 145.
    const QLineF back(tip, from);
    QLineF a = back;
    a.setLength(length);
    a.setAngle(back.angle() + 35);
    QLineF b = back;
    b.setLength(length);
    b.setAngle(back.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void letterA(QPainter& p, QRectF box)
{
    const QPointF top(box.center().x(), box.top());
    p.drawLine(box.bottomLeft(), top);
    p.drawLine(top, box.bottomRight());
    const qreal y = box.top() + box.height() * 0.62;
    const qreal inset = box.width() * 0.31;
    p.drawLine(QPointF(box.left() + inset, y), QPointF(box.right() - inset, y));
}

void textSize(QPainter& p, qreal s, bool larger)
{
    // A small and a large A; the one the button moves towards is drawn heavier.
    const QRectF small(s * 0.06, s * 0.45, s * 0.34, s * 0.43);
    // Both boxes end at 0.88 of the side (0.45 + 0.43 and 0.12 + 0.76), so the two letters stand
    // on one baseline.
    const QRectF large(s * 0.42, s * 0.12, s * 0.52, s * 0.76);
    QPen pen = p.pen();
    // The width is read before any scaling, so both factors apply to the same base: a pen of 2
    // with `larger` set gives 1.6 for the small letter and 3 for the large one. The last pen stays
    // on the painter.
    const qreal width = pen.widthF();
    pen.setWidthF(larger ? width * 0.8 : width * 1.5);
    p.setPen(pen);
    letterA(p, small);
    pen.setWidthF(larger ? width * 1.5 : width * 0.8);
    p.setPen(pen);
    letterA(p, large);
}

// Built on the first call and constant from then on, so the iterator that pixmap() holds stays
// valid while it draws.
const QHash<QString, Draw>& symbols()
{
    static const QHash<QString, Draw> table{
        {QStringLiteral("shuffle"),
         [](QPainter& p, qreal s) {
             // The control points share the height of the end they belong to, so each curve leaves
             // and arrives level and the horizontal arrow heads continue it.
             QPainterPath down(QPointF(s * 0.08, s * 0.28));
             down.cubicTo(QPointF(s * 0.45, s * 0.28), QPointF(s * 0.5, s * 0.72), QPointF(s * 0.88, s * 0.72));
             QPainterPath up(QPointF(s * 0.08, s * 0.72));
             up.cubicTo(QPointF(s * 0.45, s * 0.72), QPointF(s * 0.5, s * 0.28), QPointF(s * 0.88, s * 0.28));
             p.drawPath(down);
             p.drawPath(up);
             arrowHead(p, QPointF(s * 0.9, s * 0.72), QPointF(s * 0.6, s * 0.72), s * 0.2);
             arrowHead(p, QPointF(s * 0.9, s * 0.28), QPointF(s * 0.6, s * 0.28), s * 0.2);
         }},
        {QStringLiteral("exclamationmark.triangle"),
         [](QPainter& p, qreal s) {
             QPainterPath triangle(QPointF(s * 0.5, s * 0.1));
             triangle.lineTo(QPointF(s * 0.94, s * 0.88));
             triangle.lineTo(QPointF(s * 0.06, s * 0.88));
             triangle.closeSubpath();
             p.drawPath(triangle);
             p.drawLine(QPointF(s * 0.5, s * 0.38), QPointF(s * 0.5, s * 0.62));
             // With the round cap set in pixmap(), a single point comes out as a dot as wide as
             // the pen.
             p.drawPoint(QPointF(s * 0.5, s * 0.75));
         }},
        {QStringLiteral("textformat.size.smaller"), [](QPainter& p, qreal s) { textSize(p, s, false); }},
        {QStringLiteral("textformat.size.larger"), [](QPainter& p, qreal s) { textSize(p, s, true); }},
        {QStringLiteral("command"),
         [](QPainter& p, qreal s) {
             // Each circle's centre lies r outside a corner of the square on both axes. The first
             // is centred at 0.36 - 0.15 = 0.21 and spans 0.06 to 0.36, so the whole sign reaches
             // from 0.06 to 0.94.
             const qreal a = s * 0.36, b = s * 0.64, r = s * 0.15;
             p.drawRect(QRectF(QPointF(a, a), QPointF(b, b)));
             for (const QPointF c :
                  {QPointF(a - r, a - r), QPointF(b + r, a - r), QPointF(a - r, b + r), QPointF(b + r, b + r)})
                 p.drawEllipse(c, r, r);
         }},
        {QStringLiteral("plus.rectangle"),
         [](QPainter& p, qreal s) {
             p.drawRoundedRect(QRectF(s * 0.06, s * 0.18, s * 0.88, s * 0.64), s * 0.12, s * 0.12);
             p.drawLine(QPointF(s * 0.5, s * 0.34), QPointF(s * 0.5, s * 0.66));
             p.drawLine(QPointF(s * 0.34, s * 0.5), QPointF(s * 0.66, s * 0.5));
         }},
        {QStringLiteral("sidebar.right"),
         [](QPainter& p, qreal s) {
             p.drawRoundedRect(QRectF(s * 0.06, s * 0.18, s * 0.88, s * 0.64), s * 0.12, s * 0.12);
             p.drawLine(QPointF(s * 0.64, s * 0.18), QPointF(s * 0.64, s * 0.82));
         }},
        {QStringLiteral("paintpalette"),
         [](QPainter& p, qreal s) {
             QPainterPath palette;
             palette.addEllipse(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.72));
             QPainterPath thumb;
             thumb.addEllipse(QRectF(s * 0.52, s * 0.5, s * 0.2, s * 0.2));
             p.drawPath(palette);
             p.drawPath(thumb);
             // The two outlines above need the empty brush; only the three dabs are filled, in the
             // pen's colour, and the old brush is put back after them.
             const QBrush brush = p.brush();
             p.setBrush(p.pen().color());
             for (const QPointF c :
                  {QPointF(s * 0.3, s * 0.4), QPointF(s * 0.48, s * 0.3), QPointF(s * 0.66, s * 0.34)})
                 p.drawEllipse(c, s * 0.06, s * 0.06);
             p.setBrush(brush);
         }},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         [](QPainter& p, qreal s) {
             // Symbols has a glyph for this name as well, but pixmap() looks in this table first,
             // so this drawing is used here.
             p.drawPolyline(
                 QPolygonF({QPointF(s * 0.3, s * 0.26), QPointF(s * 0.06, s * 0.5), QPointF(s * 0.3, s * 0.74)}));
             p.drawPolyline(
                 QPolygonF({QPointF(s * 0.7, s * 0.26), QPointF(s * 0.94, s * 0.5), QPointF(s * 0.7, s * 0.74)}));
             p.drawLine(QPointF(s * 0.58, s * 0.16), QPointF(s * 0.42, s * 0.84));
         }},
        {QStringLiteral("clear"),
         [](QPainter& p, qreal s) {
             p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.16, s * 0.16);
             p.drawLine(QPointF(s * 0.34, s * 0.34), QPointF(s * 0.66, s * 0.66));
             p.drawLine(QPointF(s * 0.66, s * 0.34), QPointF(s * 0.34, s * 0.66));
         }},
    };
    return table;
}

} // namespace

// Asks the same three sources as pixmap(). A picture that exists but cannot be read still counts
// as known, although its pixmap comes back null.
bool ChromeSymbol::known(const QString& name)
{
    return SymbolIcon::exists(name) || symbols().contains(name) || Symbols::known(name);
}

QPixmap ChromeSymbol::pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    // A shipped picture wins, then the bars' own drawings, then the widget kinds' glyphs.
    if (SymbolIcon::exists(name))
        return SymbolIcon::pixmap(name, size, color, devicePixelRatio > 0 ? devicePixelRatio : 1.0);
    const auto found = symbols().constFind(name);
    // Pictures have been dealt with above, so Symbols::known() can only mean a glyph at this
    // point.
    if (size <= 0 || (found == symbols().cend() && !Symbols::known(name)))
        return {};
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Buttons repaint often with the same few symbols, sizes and colours.
    static QHash<QString, QPixmap> cache;
    // rgba() includes the alpha, so a translucent colour gets an entry of its own. "shuffle" at 16
    // in opaque red on a ratio of 2 becomes "shuffle/16/ffff0000/2".
    const QString key =
        name + u'/' + QString::number(size) + u'/' + QString::number(color.rgba(), 16) + u'/' + QString::number(dpr);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // A size of 16 at a ratio of 1.5 makes 24 device pixels; once the ratio is set, the painter
    // still works in 16 units.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap starts with undefined contents.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (found == symbols().cend()) {
        // The widget kinds' symbols are glyphs of a text font.
        Symbols::paint(p, name, QRectF(0, 0, size, size), color, size);
        // Painting ends before the pixmap is copied, so the cache and the caller share one
        // finished picture.
        p.end();
        cache.insert(key, pm);
        return pm;
    }
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is an eleventh of the size but at least 1: size 22 gives 2, while size 9 would
    // give 0.82 and is raised to 1.
    QPen pen(color, qMax(1.0, size / 11.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    (*found)(p, qreal(size));
    p.end();
    cache.insert(key, pm);
    return pm;
}
