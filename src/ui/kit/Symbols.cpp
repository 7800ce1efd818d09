/*
 * Gives symbol names a text glyph and hands names that have only a picture to SymbolIcon. The
 * glyph table comes first here: pictured() holds only for names the table lacks, and paint() and
 * width() both branch on it, so measuring and drawing agree. ChromeSymbol::pixmap() asks for a
 * picture first, so a name with both would show its picture there and its glyph here.
 */
#include "ui/kit/Symbols.h"

#include "ui/kit/ChromeStyle.h"
#include "ui/kit/SymbolIcon.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Adding a name here also stops paint() from using a picture of that name. Two names may share a
// glyph, as "phone.fill" and "phone.arrow.down.left" do, but a name listed twice would keep only
// the later entry.
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> glyphs{
        // widget kinds
        {QStringLiteral("cpu"), QStringLiteral("▣")},
        {QStringLiteral("globe.americas"), QStringLiteral("◍")},
        {QStringLiteral("music.note"), QStringLiteral("♪")},
        {QStringLiteral("cloud.sun"), QStringLiteral("☁")},
        {QStringLiteral("square.grid.3x3.fill"), QStringLiteral("▦")},
        {QStringLiteral("waveform.path.ecg"), QStringLiteral("∿")},
        {QStringLiteral("network"), QStringLiteral("⇅")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral("⎇")},
        {QStringLiteral("list.number"), QStringLiteral("≡")},
        {QStringLiteral("shippingbox"), QStringLiteral("◫")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("❐")},
        {QStringLiteral("text.alignleft"), QStringLiteral("☰")},
        {QStringLiteral("thermometer.medium"), QStringLiteral("♨")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("▤")},
        {QStringLiteral("bubble.left.and.text.bubble.right"), QStringLiteral("✉")},
        {QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("⌬")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("⟨⟩")},
        {QStringLiteral("number"), QStringLiteral("#")},
        {QStringLiteral("dot.radiowaves.left.and.right"), QStringLiteral("◎")},
        {QStringLiteral("globe"), QStringLiteral("◯")},
        {QStringLiteral("waveform"), QStringLiteral("≋")},
        {QStringLiteral("bolt.horizontal"), QStringLiteral("⚡")},
        {QStringLiteral("face.dashed"), QStringLiteral("☺")},
        {QStringLiteral("hare"), QStringLiteral("♘")},
        {QStringLiteral("quote.bubble"), QStringLiteral("❝")},
        {QStringLiteral("metronome"), QStringLiteral("♩")},
        {QStringLiteral("person.3"), QStringLiteral("☻")},
        {QStringLiteral("phone.arrow.down.left"), QStringLiteral("☎")},
        {QStringLiteral("newspaper"), QStringLiteral("▥")},
        {QStringLiteral("camera"), QStringLiteral("◙")},
        // widget controls
        {QStringLiteral("phone.fill"), QStringLiteral("☎")},
        {QStringLiteral("phone.down.fill"), QStringLiteral("☏")},
        {QStringLiteral("paperplane"), QStringLiteral("➤")},
        {QStringLiteral("mic"), QStringLiteral("◉")},
        {QStringLiteral("stop.fill"), QStringLiteral("■")},
        // chrome
        {QStringLiteral("chevron.down"), QStringLiteral("⌄")},
        {QStringLiteral("chevron.compact.left"), QStringLiteral("‹")},
        {QStringLiteral("chevron.compact.right"), QStringLiteral("›")},
        {QStringLiteral("keyboard"), QStringLiteral("⌨")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("⟳")},
        {QStringLiteral("gearshape"), QStringLiteral("⚙")},
        {QStringLiteral("pin"), QStringLiteral("⚲")},
        {QStringLiteral("pin.fill"), QStringLiteral("⚑")},
        // the music player's transport
        {QStringLiteral("backward.fill"), QStringLiteral("◀◀")},
        {QStringLiteral("play.fill"), QStringLiteral("▶")},
        {QStringLiteral("pause.fill"), QStringLiteral("❚❚")},
        {QStringLiteral("forward.fill"), QStringLiteral("▶▶")},
        {QStringLiteral("arrow.up.forward.app"), QStringLiteral("↗")},
    };
    // lock.shield, chart.xyaxis.line and point.3.connected.trianglepath.dotted have pictures instead:
    // no font the program depends on has U+26E8, U+27CB or U+26EC, which would draw as empty boxes.
    return glyphs;
}

// Shared by paint() and width(), so text is measured in the font it is drawn with.
QFont fontFor(qreal points, bool bold)
{
    return ChromeStyle::system(points, bold ? QFont::Bold : QFont::Normal);
}

} // namespace

// Returns a diamond for any name outside the table. For a pictured or an empty name that happens
// without a warning; paint() and width() handle pictured names before they get here.
QString Symbols::glyph(const QString& name)
{
    const auto it = table().constFind(name);
    if (it != table().constEnd())
        return *it;
    if (!name.isEmpty() && !pictured(name)) {
        // A misspelt name would otherwise draw as a diamond without a word; the warning reaches stderr,
        // which the start-up test holds empty.
        static QSet<QString> reported;
        // Painting asks for the glyph each time, so the set keeps one wrong name from filling the
        // log.
        if (!reported.contains(name)) {
            reported.insert(name);
            qWarning("QuorTerm: no symbol named \"%s\"", qUtf8Printable(name));
        }
    }
    return QStringLiteral("◆");
}

// True when paint() has a real glyph or picture for the name, not just the diamond.
bool Symbols::known(const QString& name)
{
    return table().contains(name) || pictured(name);
}

bool Symbols::pictured(const QString& name)
{
    // The table is asked first, which also spares the file lookup for names that have a glyph.
    return !table().contains(name) && SymbolIcon::exists(name);
}

// Lists only names with a glyph, not the pictured ones, and in no fixed order, since they come
// from a hash.
QStringList Symbols::glyphNames()
{
    return table().keys();
}

void Symbols::paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color, qreal points,
                    bool bold)
{
    if (pictured(name)) {
        // The picture takes the glyph's place: a square as high as the text.
        const qreal side = std::min({points, box.width(), box.height()});
        // The square is centred in the box and shrinks to fit it: 14 points in a box 40 wide and
        // 12 high gives a side of 12. `bold` has no effect on a picture.
        SymbolIcon::paint(painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), name,
                          color);
        return;
    }
    // Font and pen are changed only for this glyph; the caller gets its painter back as it was.
    painter.save();
    painter.setFont(fontFor(points, bold));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, glyph(name));
    painter.restore();
}

QIcon Symbols::icon(const QString& name, const QColor& color, qreal points)
{
    // The square is half as large again as the text size, which leaves a margin round the symbol.
    // 13 points give 19.5, rounded up to 20.
    const int side = int(std::ceil(points * 1.5));
    QPixmap pixmap(side * 2, side * 2);
    // The icon is always made at double resolution, whatever the screen: a side of 20 has 40
    // device pixels, and the painting below still measures in 20 units.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, name, QRectF(0, 0, side, side), color, points);
    // Ends the painting before the icon takes its copy of the pixmap.
    painter.end();
    return QIcon(pixmap);
}

qreal Symbols::width(const QString& name, qreal points, bool bold)
{
    // A picture is as wide as it is high, so its width is the text size. paint() draws it smaller
    // when the box has less room than that.
    if (pictured(name))
        return points;
    return QFontMetricsF(fontFor(points, bold)).horizontalAdvance(glyph(name));
}
