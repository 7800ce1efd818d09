/*
 * Draws the pieces in list order, each left-aligned and vertically centred in its own rectangle;
 * the painter keeps the last font and pen.
 */
#include "ui/app/ChromePiece.h"

#include <QPainter>

void ChromePiece::paint(QPainter& painter, const QList<ChromePiece>& pieces)
{
    for (const ChromePiece& piece : pieces) {
        painter.setFont(piece.font);
        painter.setPen(piece.color);
        painter.drawText(piece.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece.text);
    }
}
