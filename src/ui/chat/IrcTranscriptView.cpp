/*
 * Keeps a queue of wrapped rows and paints those that meet the exposed area. sync() drops and adds
 * rows, and relayoutAll() wraps them again for a new width or font. Both keep m_contentHeight
 * equal to the row heights plus the gaps between them, and updateRange() must follow to turn that
 * sum into the scroll range. Painting and rowRect() find a row by adding up heights from the
 * scroll position.
 */
#include "ui/chat/IrcTranscriptView.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <cmath>

namespace {

// Rows up to this many characters keep their shaped glyphs; 400 of them stay within a few MiB.
constexpr qsizetype kCachedTextLimit = 512;

// Wraps `layout` to `width` and returns its height.
int wrap(QTextLayout& layout, int width)
{
    QTextOption option;
    // A word longer than the line breaks inside, as the view has no horizontal scroll bar to reach
    // the rest.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // Rounded up so that the next row cannot overlap: three lines of 14.4 make 43.2, kept as 44.
    return std::max(1, int(std::ceil(y)));
}

// A line the view's edge cuts through shows as a sliver of glyph tops or bottoms: it waits until it
// can be seen whole.
void drawWholeLines(QPainter& painter, const QTextLayout& layout, qreal top, int viewHeight)
{
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal y = top + line.y();
        // In a view 100 high, a 15 high line at 90 would end at 105 and is left out. Drawing
        // starts from the row's top because wrap() already gave the line its own offset.
        if (y >= 0 && y + line.height() <= viewHeight)
            line.draw(&painter, QPointF(0, top));
    }
}

} // namespace

IrcTranscriptView::IrcTranscriptView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
}

// Defined here because the header only declares QTextLayout, and deleting the rows needs the full
// type.
IrcTranscriptView::~IrcTranscriptView() = default;

// The scroll bar's room is kept whether it shows or not, so its coming and going never re-wraps rows.
int IrcTranscriptView::layoutWidth() const
{
    const int bar = verticalScrollBar()->isVisible() ? 0 : verticalScrollBar()->sizeHint().width();
    return std::max(1, viewport()->width() - bar);
}

void IrcTranscriptView::layOut(Row& row)
{
    auto layout = std::make_unique<QTextLayout>(row.text, font());
    // A row of 512 characters keeps its layout; one of 513 keeps only its height, and paintEvent()
    // wraps it again.
    const bool keep = row.text.size() <= kCachedTextLimit;
    layout->setCacheEnabled(keep);
    row.height = wrap(*layout, m_width);
    row.layout = keep ? std::move(layout) : nullptr;
    ++m_layouts;
}

void IrcTranscriptView::relayoutAll()
{
    // Set first, since layOut() wraps to m_width.
    m_width = layoutWidth();
    m_contentHeight = 0;
    for (Row& row : m_rows) {
        layOut(row);
        m_contentHeight += row.height;
    }
    // The size is unsigned, so an empty queue must not reach the subtraction. Three rows of 20
    // give 60 + 4 = 64.
    if (m_rows.size() > 1)
        m_contentHeight += qint64(m_rows.size() - 1) * rowSpacing;
}

void IrcTranscriptView::updateRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    // Content of 500 in a page of 200 scrolls up to 300; content that fits gives 0.
    bar->setRange(0, int(std::clamp<qint64>(m_contentHeight - page, 0, INT_MAX)));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(std::max(1, fontMetrics().height()));
}

void IrcTranscriptView::sync(const QList<IrcTranscriptRow>& rows,
                             const std::function<QColor(IrcTranscriptRow::Kind)>& color)
{
    const QUuid last = rows.isEmpty() ? QUuid() : rows.last().id;
    // As rows join only at the end and leave only at the front, the same last id and count mean
    // the same rows.
    if (last == m_followed && qsizetype(m_rows.size()) == rows.size())
        return;
    m_color = color;
    if (m_width < 0)
        m_width = layoutWidth();
    // Rows only ever join at the end and leave at the front: keep what is still there, add the rest.
    const QUuid first = rows.isEmpty() ? QUuid() : rows.first().id;
    // If the first id is not found, the queue empties and the loop below adds the whole list.
    while (!m_rows.empty() && m_rows.front().id != first) {
        // With heights 20 and 30 the sum is 52: dropping the first takes 22, and the last takes
        // just its 30, as no gap is left.
        m_contentHeight -= m_rows.front().height + (m_rows.size() > 1 ? rowSpacing : 0);
        m_rows.pop_front();
    }
    // What remains matches the start of the list, so new rows begin at this index.
    for (qsizetype i = qsizetype(m_rows.size()); i < rows.size(); ++i) {
        Row& row = m_rows.emplace_back();
        row.id = rows[i].id;
        row.text = rows[i].text;
        row.kind = rows[i].kind;
        layOut(row);
        m_contentHeight += row.height + (m_rows.size() > 1 ? rowSpacing : 0);
    }
    // The range must grow before maximum() is read, or the view would stop short of the new row.
    updateRange();
    if (!rows.isEmpty() && last != m_followed)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    m_followed = last;
    viewport()->update();
}

void IrcTranscriptView::recolour(const std::function<QColor(IrcTranscriptRow::Kind)>& color)
{
    m_color = color;
    viewport()->update();
}

void IrcTranscriptView::clear()
{
    m_rows.clear();
    m_contentHeight = 0;
    // Forgotten so that the next sync() scrolls to the bottom even if it ends in the same row.
    m_followed = QUuid();
    updateRange();
    viewport()->update();
}

QUuid IrcTranscriptView::rowId(int index) const
{
    return index >= 0 && index < count() ? m_rows[size_t(index)].id : QUuid();
}

QString IrcTranscriptView::rowText(int index) const
{
    return index >= 0 && index < count() ? m_rows[size_t(index)].text : QString();
}

QRect IrcTranscriptView::rowRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    qint64 y = -verticalScrollBar()->value();
    for (int i = 0; i < index; ++i)
        y += m_rows[size_t(i)].height + rowSpacing;
    return QRect(0, int(y), m_width, m_rows[size_t(index)].height);
}

void IrcTranscriptView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect clip = event->rect();
    qint64 y = -verticalScrollBar()->value();
    for (const Row& row : m_rows) {
        const qint64 top = y;
        y += row.height + rowSpacing;
        if (top + row.height <= clip.top())
            continue;
        // QRect::bottom() is the last row of pixels inside, so a row starting exactly there is
        // still drawn.
        if (top > clip.bottom())
            break;
        painter.setPen(m_color ? m_color(row.kind) : palette().color(QPalette::Text));
        if (row.layout) {
            drawWholeLines(painter, *row.layout, qreal(top), viewport()->height());
        } else {
            QTextLayout layout(row.text, font());
            wrap(layout, m_width);
            drawWholeLines(painter, layout, qreal(top), viewport()->height());
        }
    }
}

void IrcTranscriptView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    QScrollBar* bar = verticalScrollBar();
    // Read before the range changes, to tell whether the reader was following the newest row.
    const bool atBottom = bar->value() >= bar->maximum();
    // A negative width means that nothing has been laid out yet; sync() sets the first one.
    if (m_width >= 0 && layoutWidth() != m_width)
        relayoutAll();
    updateRange();
    if (atBottom)
        bar->setValue(bar->maximum());
}

void IrcTranscriptView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_width >= 0) {
        relayoutAll();
        updateRange();
        viewport()->update();
    }
}

void IrcTranscriptView::scrollContentsBy(int, int)
{
    // Repaints everything because lines cut by an edge are left out, so shifted pixels would not
    // match.
    viewport()->update();
}
