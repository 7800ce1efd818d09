/*
 * Paints the last lines that fit an area, each cut to its width with an ellipsis. In paintRows(),
 * rowsFor() and visible() pick the tail, then rowText() shortens long lines before the font
 * metrics measure them. With a RowCache, laid-out rows last from one paint to the next: row()
 * moves those used again from the last paint's map into the next one, and finish() drops the
 * others, so it has to come after the last row of a paint.
 */
#include "ui/widgetkit/TailLines.h"

#include "core/base/Graphemes.h"
#include "ui/kit/WidgetFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

TailLines::TailLines(const QStringList& lines, Color color, double lineHeight, QWidget* parent)
    : QWidget(parent), m_lines(lines), m_color(std::move(color)), m_lineHeight(lineHeight)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TailLines::setLines(const QStringList& lines)
{
    // The cache needs no reset: it is keyed by the line's text, so rows that remain are found
    // again.
    m_lines = lines;
    update();
}

void TailLines::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

int TailLines::rowsFor(double height, double lineHeight)
{
    // Written as negated comparisons so that NaN also ends up here.
    if (!(lineHeight > 0) || !(height > 0))
        return 1;
    const double rows = std::floor(height / lineHeight);
    // The cap comes before the conversion, to keep huge ratios within int; a height of 50 with
    // lines of 14 gives 3.
    return rows >= 1 ? int(std::min(rows, 10000.0)) : 1;
}

QStringList TailLines::visible(const QStringList& lines, int rows)
{
    return lines.mid(std::max<qsizetype>(0, lines.size() - std::max(rows, 1)));
}

qsizetype TailLines::rowCharacters(double width)
{
    static const double cell = QFontMetricsF(WidgetFonts::mono()).horizontalAdvance(u'M');
    if (!(width > 0) || !(cell > 0))
        return 1;
    // A generous bound, not the exact cut, which elidedText() makes later: a width of 100 with
    // cells of 8 gives 25 + 1 = 26.
    return qsizetype(std::min(std::ceil(2 * width / cell), 100000.0)) + 1;
}

QString TailLines::rowText(const QString& line, double width)
{
    const qsizetype limit = rowCharacters(width);
    // A cluster of more code units than this is cut short too; the finder only ever sees this much.
    constexpr qsizetype unitsPerCharacter = 16;
    // A character takes at least one code unit, so a line this short cannot exceed the limit.
    if (line.size() <= limit)
        return line;
    qsizetype window = std::min(line.size(), limit * unitsPerCharacter);
    // Steps back by one rather than split a surrogate pair.
    if (window < line.size() && line.at(window - 1).isHighSurrogate())
        --window;
    QString head = Graphemes::prefix(line.left(window), limit);
    if (head.size() == line.size())
        return line;
    // Marks the cut even where the shortened text happens to fit the width.
    return head + u'…';
}

const QStaticText& TailLines::RowCache::row(const QString& line, double width)
{
    // Rows are elided for one width, so a new width makes all of them stale.
    if (width != m_width) {
        m_rows.clear();
        m_next.clear();
        m_width = width;
    }
    // Finds a line that occurs twice in the same paint; its first use already moved it here.
    if (const auto kept = m_next.constFind(line); kept != m_next.cend())
        return *kept;
    if (const auto kept = m_rows.find(line); kept != m_rows.end()) {
        QStaticText text = std::move(*kept);
        m_rows.erase(kept);
        return *m_next.insert(line, std::move(text));
    }
    // Must be the font paintRows() sets on the painter, or the prepared layout would not match.
    const QFont& font = WidgetFonts::mono();
    QStaticText text(QFontMetricsF(font).elidedText(rowText(line, width), Qt::ElideRight, width));
    text.setTextFormat(Qt::PlainText);
    text.setPerformanceHint(QStaticText::AggressiveCaching);
    text.prepare(QTransform(), font);
    ++m_laidOut;
    return *m_next.insert(line, std::move(text));
}

// Keeps only what the last paint used, so the cache holds one screen of rows.
void TailLines::RowCache::finish()
{
    m_rows = std::move(m_next);
    m_next.clear();
}

void TailLines::paintRows(QPainter& painter, const QRectF& area, const QStringList& lines, double lineHeight,
                          const RowColor& color, RowCache* cache)
{
    const QStringList shown = visible(lines, rowsFor(area.height(), lineHeight));
    const QFont font = WidgetFonts::mono();
    const QFontMetricsF metrics(font);
    painter.save();
    // rowsFor() gives at least one row, even for an area lower than a line, so the text could
    // otherwise spill out.
    painter.setClipRect(area);
    painter.setFont(font);
    const int rows = int(shown.size());
    for (int row = 0; row < rows; ++row) {
        const QRectF line(area.left(), area.top() + row * lineHeight, area.width(), lineHeight);
        painter.setPen(color ? color(row, rows, shown[row]) : QColor(Qt::white));
        // drawStaticText() takes a top left point and no alignment, so the vertical centring is
        // done by hand here.
        if (cache)
            painter.drawStaticText(QPointF(line.left(), line.top() + (lineHeight - metrics.height()) / 2),
                                   cache->row(shown[row], area.width()));
        else
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(rowText(shown[row], area.width()), Qt::ElideRight, area.width()));
    }
    if (cache)
        cache->finish();
    painter.restore();
}

void TailLines::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A copy, so the function being called stays alive even if it leads to setColor().
    const Color color = m_color;
    paintRows(
        painter, rect(), m_lines, m_lineHeight,
        [&color](int row, int rows, const QString&) { return color ? color(row, rows) : QColor(Qt::white); },
        &m_rowCache);
}
