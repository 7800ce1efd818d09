/*
 * Renders an SVG at the wanted device size, recolours it through its alpha and delivers it as an
 * image, a pixmap or a painted square. pixmap() and paint() turn their sizes into device pixels,
 * rounding up, and both go through image() and its cache.
 */
#include "ui/kit/SymbolIcon.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <cmath>

namespace SymbolIcon {

namespace {

QString pathOf(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

} // namespace

bool exists(const QString& name)
{
    return !name.isEmpty() && QFile::exists(pathOf(name));
}

QImage image(const QString& name, int pixels, const QColor& colour)
{
    if (pixels <= 0 || name.isEmpty())
        return {};
    // Chips repaint often; every strip asks for the same few sizes and colours.
    static QHash<QString, QImage> cache;
    const QString key = name + u'/' + QString::number(pixels) + u'/' + QString::number(colour.rgba(), 16);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QImageReader reader(pathOf(name));
    // Rendering the SVG at its final size avoids scaling a bitmap afterwards.
    reader.setScaledSize(QSize(pixels, pixels));
    QImage mask = reader.read();
    if (mask.isNull()) {
        // A failure is not cached, so later requests try the file again, but the warning appears
        // once per name.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            qWarning("QuorTerm: icon %s unreadable — %s", qUtf8Printable(name), qUtf8Printable(reader.errorString()));
        }
        return {};
    }
    QImage out = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&out);
    // SourceIn keeps the alpha already in the image and replaces the colour, so only the shape in
    // the file matters.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(out.rect(), colour);
    tint.end();
    cache.insert(key, out);
    return out;
}

QPixmap pixmap(const QString& name, int pixels, const QColor& colour, qreal devicePixelRatio)
{
    if (pixels <= 0 || devicePixelRatio <= 0)
        return {};
    QPixmap out = QPixmap::fromImage(image(name, int(std::ceil(pixels * devicePixelRatio)), colour));
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

void paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = int(std::ceil(std::min(box.width(), box.height()) * ratio));
    const QImage picture = image(name, pixels, colour);
    if (picture.isNull())
        return;
    // Computed back from the rounded pixels so that the image is not squeezed: a box of 15 at a
    // ratio of 1.5 needs 23 pixels and is drawn about 15.33 wide.
    const qreal side = pixels / ratio;
    painter.drawImage(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), picture);
}

} // namespace SymbolIcon
