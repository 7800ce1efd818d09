/*
 * Paints pieces in list order where their rects lie; the painter keeps the last piece's font and
 * pen.
 */
#include "ui/chrome/ChromeSegment.h"

#include <QPainter>

void ChromeSegment::paint(QPainter& painter, const QList<ChromeSegment>& pieces)
{
    for (const ChromeSegment& piece : pieces) {
        painter.setFont(piece.font);
        painter.setPen(piece.color);
        painter.drawText(piece.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece.text);
    }
}
