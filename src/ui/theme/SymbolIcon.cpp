/*
 * Finds a symbol's SVG among the built-in resources, renders it at device resolution and recolours
 * it through its alpha channel.
 */
#include "ui/theme/SymbolIcon.h"

#include <QFile>
#include <QIcon>
#include <QPainter>

namespace {

QString pathOf(const QString& name)
{
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

} // namespace

bool SymbolIcon::exists(const QString& name)
{
    return !name.isEmpty() && QFile::exists(pathOf(name));
}

QPixmap SymbolIcon::pixmap(const QString& name, int pixels, const QColor& colour, qreal devicePixelRatio)
{
    if (!exists(name) || pixels <= 0)
        return {};
    // Physical pixels: 16 at ratio 2 renders 32 × 32, which the ratio set at the end shows as 16
    // again.
    const QSize device = QSize(pixels, pixels) * devicePixelRatio;
    QPixmap shape = QIcon(pathOf(name)).pixmap(device);
    if (shape.isNull())
        return {};
    // The files are drawn in black; only their coverage counts.
    QPixmap tinted(shape.size());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, shape);
    // SourceIn keeps the colour where the shape is opaque, in proportion to its alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    painter.end();
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}
