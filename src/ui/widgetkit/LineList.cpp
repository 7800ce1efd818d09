/*
 * Shows the first lines of a list that fit the widget's height and sums up the others in a last
 * row. How many show is worked out from the current height at each call, through rows() and
 * shownFor(), so the lines, the count text and the rectangles agree without any stored layout. In
 * the other direction, heightOf() turns line counts into heights for the size hints and
 * rowSteps().
 */
#include "ui/widgetkit/LineList.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

LineList::LineList(double lineHeight, QWidget* parent)
    : QWidget(parent), m_more(Qt::gray), m_lineHeight(lineHeight > 0 ? lineHeight : 14)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void LineList::setLines(const QStringList& lines)
{
    if (lines == m_lines)
        return;
    const bool reshaped = lines.size() != m_lines.size();
    m_lines = lines;
    // The size hints depend on the number of lines, not their text, so new text alone needs only a
    // repaint.
    if (reshaped)
        updateGeometry();
    update();
}

void LineList::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

void LineList::setMoreColor(const QColor& color)
{
    m_more = color;
    update();
}

qsizetype LineList::shownFor(qsizetype count, int rows)
{
    if (count <= rows)
        return count;
    // Five lines in three rows give 2, leaving the third row for "+3 more"; in a single row the
    // result is held at 1.
    return std::max(1, rows - 1);
}

int LineList::rows() const
{
    return TailLines::rowsFor(height(), m_lineHeight);
}

QStringList LineList::shownLines() const
{
    return m_lines.mid(0, shownFor(m_lines.size(), rows()));
}

QString LineList::moreText() const
{
    const qsizetype shown = shownFor(m_lines.size(), rows());
    // Squeezed under its least height, the list keeps its one row rather than the count.
    if (shown == m_lines.size() || shown + 1 > rows())
        return {};
    return QStringLiteral("+%1 more").arg(m_lines.size() - shown);
}

QList<QRectF> LineList::paintedRows() const
{
    const qsizetype count = shownFor(m_lines.size(), rows()) + (moreText().isEmpty() ? 0 : 1);
    QList<QRectF> out;
    for (qsizetype row = 0; row < count; ++row)
        out << QRectF(0, double(row) * m_lineHeight, width(), m_lineHeight);
    return out;
}

int LineList::heightOf(qsizetype count) const
{
    // Rounded up because rowsFor() rounds down: three rows of 14.5 need 43.5, and a height of 43
    // would hold only two.
    return int(std::ceil(double(count) * m_lineHeight));
}

QSize LineList::minimumSizeHint() const
{
    return {0, heightOf(std::min<qsizetype>(m_lines.size(), 2))};
}

QSize LineList::sizeHint() const
{
    return {0, heightOf(m_lines.size())};
}

QList<int> LineList::rowSteps() const
{
    QList<int> out;
    // Four lines of height 14 give 28, 42 and 56; an empty list gives no steps.
    for (qsizetype shown = std::min<qsizetype>(m_lines.size(), 2); shown <= m_lines.size(); ++shown)
        if (shown > 0)
            out << heightOf(shown);
    return out;
}

void LineList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QStringList shown = shownLines();
    const auto listed = int(shown.size());
    const QString more = moreText();
    if (!more.isEmpty())
        shown << more;
    const Color color = m_color;
    const QColor moreColor = m_more;
    // paintRows() keeps the tail of what it gets, so the area is sized to the rows in `shown`, not
    // to the widget; a lower one would lose the first lines.
    TailLines::paintRows(
        painter, QRectF(0, 0, width(), heightOf(shown.size())), shown, m_lineHeight,
        [&](int row, int, const QString&) {
            if (row >= listed)
                return moreColor;
            return color ? color(row, listed) : QColor(Qt::white);
        },
        &m_rowCache);
}
