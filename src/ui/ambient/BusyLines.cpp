/*
 * Paints the last lines of a list that fit the widget's height, leaving row layout to TailLines.
 * The setters only store and ask for a repaint, so what is visible is worked out anew from the
 * current height.
 */
#include "ui/ambient/BusyLines.h"

#include "ui/widgetkit/TailLines.h"

#include <QPainter>

BusyLines::BusyLines(const QStringList& lines, Color color, double lineHeight, QWidget* parent)
    : QWidget(parent), m_lines(lines), m_color(std::move(color)), m_lineHeight(lineHeight)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BusyLines::setLines(const QStringList& lines)
{
    m_lines = lines;
    update();
}

void BusyLines::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

QStringList BusyLines::visibleLines() const
{
    return TailLines::visible(m_lines, TailLines::rowsFor(height(), m_lineHeight));
}

void BusyLines::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Color color = m_color;
    TailLines::paintRows(
        painter, rect(), m_lines, m_lineHeight,
        [&color](int row, int rows, const QString& text) {
            // The last row on show counts as the newest; with five rows that is row 4. Without a
            // colour function the text is white.
            return color ? color(text, row == rows - 1) : QColor(Qt::white);
        },
        &m_rowCache);
}
