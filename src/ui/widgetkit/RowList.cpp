/*
 * Stacks widgets in a scroll area and shortens the viewport so that it ends between rows. trim()
 * does this with a bottom margin, and runs again after each scroll, range change, resize and
 * append, as any of these can move the row that would be cut.
 */
#include "ui/widgetkit/RowList.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

RowList::RowList(int spacing, QWidget* parent)
    : Keyless(parent), m_content(new QWidget), m_layout(new QVBoxLayout(m_content))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    // This stretch stays the last item, which is why append() inserts just before it.
    m_layout->addStretch(1);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &RowList::trim);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &RowList::trim);
}

void RowList::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    trim();
}

void RowList::trim()
{
    const int top = verticalScrollBar()->value();
    // Measured without the margin set below; the viewport's own height already has it taken off.
    const int room = contentsRect().height();
    int shown = room;
    for (const QWidget* row : std::as_const(m_rows)) {
        if (row->isHidden() || row->geometry().bottom() < top)
            continue;
        // With a room of 50 and rows 20 high spaced by 4, the third row spans 48 to 68, so the
        // view ends at 48 and the margin is 2.
        const int bottom = row->geometry().bottom() + 1 - top;
        if (bottom > room) {
            // The first row that would be cut ends the view just above it (unless it is the only one).
            shown = std::max(1, row->geometry().top() - top);
            break;
        }
    }
    if (!m_rows.isEmpty())
        verticalScrollBar()->setSingleStep(m_rows.first()->height() + m_layout->spacing());
    const QMargins margins(0, 0, 0, room - shown);
    // Setting margins lays the area out again and can lead back here through rangeChanged; the
    // comparison ends that loop.
    if (viewportMargins() != margins)
        setViewportMargins(margins);
}

void RowList::append(QWidget* row)
{
    m_layout->insertWidget(m_layout->count() - 1, row);
    m_rows << row;
    // Its place is known once the layout has run.
    QMetaObject::invokeMethod(this, &RowList::trim, Qt::QueuedConnection);
}

void RowList::clear()
{
    for (QWidget* row : std::as_const(m_rows)) {
        m_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
}
