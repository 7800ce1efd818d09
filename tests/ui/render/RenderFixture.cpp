/*
 * Supplies a fixed terminal screen, fixed colours and a picture comparison, so that two drawings
 * of the same content can be checked pixel by pixel. The screen is a byte stream of text and
 * escape sequences for a terminal to parse, while the colours are set directly on a view. Pictures
 * to be compared need the same bytes and the same colours, or the count of differing pixels says
 * nothing about the drawing. No state is kept between calls.
 */
#include "RenderFixture.h"

#include "ui/term/TerminalView.h"

#include <algorithm>
#include <cstdlib>

namespace RenderFixture {

namespace {
// In SGR order: entries 0 to 7 serve codes 30 to 37 and 40 to 47, entries 8 to 15 the bright codes
// 90 to 97 and 100 to 107.
const QList<QColor> palette = {
    QColor("#1c1c1c"), QColor("#d0443e"), QColor("#4fb04f"), QColor("#d6b13c"), QColor("#3f78d0"), QColor("#b04fb0"),
    QColor("#3fb0b0"), QColor("#c8c8c8"), QColor("#5a5a5a"), QColor("#ff6b60"), QColor("#7fe07f"), QColor("#ffe070"),
    QColor("#70a8ff"), QColor("#ff80ff"), QColor("#70ffff"), QColor("#ffffff"),
};

} // namespace

// A screen that exercises every drawing path: styles, colours, wide and emoji cells, box drawing,
// block elements and combining marks.
QByteArray screen()
{
    QByteArray s;
    s += "\x1b[1mBold\x1b[0m \x1b[3mItalic\x1b[0m \x1b[1;3mBoth\x1b[0m \x1b[2mDim\x1b[0m \x1b[7mInverse\x1b[0m "
         "\x1b[9mStrike\x1b[0m \x1b[53mOver\x1b[0m\r\n";
    s += "\x1b[4mSingle\x1b[0m \x1b[4:2mDouble\x1b[0m \x1b[4:3;58;2;255;64;64mCurly\x1b[0m \x1b[4:4mDotted\x1b[0m "
         "\x1b[4:5mDashed\x1b[0m\r\n";
    for (int i = 0; i < 8; ++i)
        s += "\x1b[4" + QByteArray::number(i) + "m   ";
    for (int i = 0; i < 8; ++i)
        s += "\x1b[10" + QByteArray::number(i) + "m   ";
    s += "\x1b[0m\r\n";
    s += "\x1b[31mred \x1b[32mgreen \x1b[33myellow \x1b[34mblue \x1b[35mmagenta \x1b[36mcyan \x1b[91mbright\x1b[0m\r\n";
    // Indices run from 16 to 16 + 23 * 9 = 223, inside the 256-colour cube of 16 to 231. The
    // direct colours after them go from red 0, blue 255 to red 253, blue 2.
    for (int i = 0; i < 24; ++i)
        s += "\x1b[48;5;" + QByteArray::number(16 + i * 9) + "m ";
    s += "\x1b[0m ";
    for (int i = 0; i < 24; ++i)
        s += "\x1b[48;2;" + QByteArray::number(i * 11) + ";" + QByteArray::number(80) + ";" +
             QByteArray::number(255 - i * 11) + "m ";
    s += "\x1b[0m\r\n";
    s += "CJK: \xe6\xbc\xa2\xe5\xad\x97 \xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88 |wide|\r\n";
    s += "Emoji: \xf0\x9f\x98\x80\xf0\x9f\x8e\x89\xf0\x9f\x9a\x80\xf0\x9f\x91\x8d |end|\r\n";
    s += "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\xac\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90 "
         "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x90\xe2\x95\xa6\xe2\x95\x90\xe2\x95\x90\xe2\x95\x97 "
         "\xe2\x95\xad\xe2\x94\x80\xe2\x94\x80\xe2\x95\xae "
         "\xe2\x94\x8f\xe2\x94\x81\xe2\x94\x81\xe2\x94\x93\r\n";
    s += "\xe2\x94\x82  \xe2\x94\x82  \xe2\x94\x82 \xe2\x95\x91  \xe2\x95\x91  \xe2\x95\x91 \xe2\x94\x82  \xe2\x94\x82 "
         "\xe2\x94\x83  \xe2\x94\x83\r\n";
    s += "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80\xe2\x94\xbc\xe2\x94\x80\xe2\x94\x80\xe2\x94\xa4 "
         "\xe2\x95\xa0\xe2\x95\x90\xe2\x95\x90\xe2\x95\xac\xe2\x95\x90\xe2\x95\x90\xe2\x95\xa3 "
         "\xe2\x95\xb0\xe2\x94\x80\xe2\x94\x80\xe2\x95\xaf "
         "\xe2\x94\x97\xe2\x94\x81\xe2\x94\x81\xe2\x94\x9b\r\n";
    s += "\xe2\x94\x94\xe2\x94\x80\xe2\x94\x80\xe2\x94\xb4\xe2\x94\x80\xe2\x94\x80\xe2\x94\x98 "
         "\xe2\x95\x9a\xe2\x95\x90\xe2\x95\x90\xe2\x95\xa9\xe2\x95\x90\xe2\x95\x90\xe2\x95\x9d "
         "\xe2\x94\x84\xe2\x94\x84\xe2\x94\x88\xe2\x94\x88 \xe2\x95\xb1\xe2\x95\xb2\xe2\x95\xb3\r\n";
    s += "\xe2\x96\x88\xe2\x96\x89\xe2\x96\x8a\xe2\x96\x8b\xe2\x96\x8c\xe2\x96\x8d\xe2\x96\x8e\xe2\x96\x8f "
         "\xe2\x96\x81\xe2\x96\x82\xe2\x96\x83\xe2\x96\x84\xe2\x96\x85\xe2\x96\x86\xe2\x96\x87 "
         "\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93 \xe2\x96\x80\xe2\x96\x84\xe2\x96\x90\xe2\x96\x8c "
         "\xe2\x96\x96\xe2\x96\x97\xe2\x96\x98\xe2\x96\x99\xe2\x96\x9a\xe2\x96\x9b\xe2\x96\x9c\xe2\x96\x9d\xe2\x96\x9e"
         "\xe2\x96\x9f\r\n";
    // A hex escape takes in every hex digit that follows, so the space after \x81 is needed:
    // without it the letter a would join the escape. The stream ends without a line break, which
    // leaves the cursor on this row.
    s += "e\xcc\x81 a\xcc\x88 caf\xc3\xa9 \xce\xbb \xe2\x86\x92 \xe2\x88\x91 "
         "\x1b]8;;https://example.org\x1b\\link\x1b]8;;\x1b\\ 0123456789 #*% $ ";
    return s;
}

// Pixels whose channels differ by more than `tolerance`.
Diff compare(const QImage& a, const QImage& b, int tolerance)
{
    Diff d;
    // A common format lets both rows be read as QRgb. The loops follow the size of a, so b must be
    // at least as large.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    d.total = qint64(x.width()) * x.height();
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int diff = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                       std::abs(qBlue(p[col]) - qBlue(q[col]))});
            // Each pixel over the tolerance is counted, but the old count is 0 just once, so the
            // position kept is the first in reading order. With tolerance 2, green 20 against 23
            // counts and 20 against 22 doesn't.
            if (diff > tolerance && d.differing++ == 0) {
                d.firstX = col;
                d.firstY = row;
            }
        }
    }
    return d;
}

void applyColors(TerminalView& view)
{
    view.setAnsiColors(palette);
    view.setForegroundColor(QColor("#d8d8d8"));
    view.setBackgroundColor(QColor("#101018"));
    view.setCaretColor(QColor("#ffcc00"));
}

} // namespace RenderFixture
