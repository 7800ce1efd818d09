#pragma once
// One text of a painted chrome row: what it says, in which font and colour, and where it lies. The
// bars lay their row out as pieces, paint them, and show them to tests.
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

struct ChromeSegment {
    QString text;
    QFont font;
    QColor color;
    QRectF rect;

    // Draws every piece on one line, vertically centred in its rect.
    static void paint(QPainter& painter, const QList<ChromeSegment>& pieces);
};
