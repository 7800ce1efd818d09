#pragma once
// The screen that the render tests draw: every drawing path (styles, colours, wide and emoji cells,
// box drawing, block elements, combining marks, a link), and a pixel comparison.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>

class TerminalView;

namespace RenderFixture {

QByteArray screen();
// The fixture's palette, foreground, background and caret.
void applyColors(TerminalView& view);

struct Diff {
    qint64 differing = 0;
    qint64 total = 0;
    int firstX = -1, firstY = -1; // the first differing pixel
};
// Pixels whose channels differ by more than `tolerance`.
Diff compare(const QImage& a, const QImage& b, int tolerance);

} // namespace RenderFixture
