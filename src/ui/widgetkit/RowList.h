#pragma once
// A widget's column of rows: packed at the top, scrolling without scroll bars (a slot is too small for
// them), on the slot's own background. Rows are replaced whole when the content changes. The view ends
// under the last row it shows whole, so no row is ever drawn cut through at its bottom edge.
#include "ui/kit/Keyless.h"

#include <QList>
#include <QScrollArea>

class QVBoxLayout;

class RowList : public Keyless<QScrollArea> {
    Q_OBJECT
public:
    explicit RowList(int spacing, QWidget* parent = nullptr);

    // The parent to give new rows.
    QWidget* content() const { return m_content; }
    const QList<QWidget*>& rows() const { return m_rows; }

    void append(QWidget* row);
    // Drops every row. Safe from inside a row's own signal: the rows are hidden now and deleted later.
    void clear();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void trim();

    QWidget* m_content;
    QVBoxLayout* m_layout;
    QList<QWidget*> m_rows;
};
