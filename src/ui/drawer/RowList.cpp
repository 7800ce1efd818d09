/*
 * A frameless scroll area that stacks row widgets from the top. Rows go in above a trailing
 * stretch, and the class keeps its own list of them so that clear() takes out the rows and leaves
 * the stretch.
 */
#include "ui/drawer/RowList.h"

#include <QVBoxLayout>

RowList::RowList(int spacing, QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget), m_layout(new QVBoxLayout(m_content))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_layout->addStretch(1);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
}

void RowList::append(QWidget* row)
{
    // The stretch is the last layout item, so count() - 1 places the row just before it.
    m_layout->insertWidget(m_layout->count() - 1, row);
    m_rows << row;
}

void RowList::clear()
{
    for (QWidget* row : std::as_const(m_rows)) {
        m_layout->removeWidget(row);
        row->hide();
        // Deletion waits for the event loop, so a row may still be handling an event when the list
        // is cleared.
        row->deleteLater();
    }
    m_rows.clear();
}
