#pragma once
// A list of one-line rows from the top: as many as its height holds whole. When some are left out, the
// last row there is room for counts them ("+3 more"), so a list never drops rows without a word. It
// tells the drawer the heights at which one more row shows, so a slot gets height for them first.
#include "ui/widgetkit/TailLines.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

class LineList : public QWidget {
    Q_OBJECT
public:
    // Row index (0 = top row on show) and the number of list rows on show (the count line not included).
    using Color = TailLines::Color;

    explicit LineList(double lineHeight, QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    void setColor(Color color);
    void setMoreColor(const QColor& color);
    const QStringList& lines() const { return m_lines; }
    double lineHeight() const { return m_lineHeight; }

    // How many of `count` lines show in `rows` rows: all when they fit, else all but the row that counts
    // the rest, and never none.
    static qsizetype shownFor(qsizetype count, int rows);
    // The lines on show at the current height, first ones first.
    QStringList shownLines() const;
    // "+N more" for the lines left out at the current height; empty when every line shows.
    QString moreText() const;
    // Where each row on show is painted, the count line last.
    QList<QRectF> paintedRows() const;

    // One line, and with more of them the line counting the others.
    QSize minimumSizeHint() const override;
    // Every line.
    QSize sizeHint() const override;
    // The heights at which one more line shows, from the least height up to every line.
    QList<int> rowSteps() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rows() const;
    int heightOf(qsizetype count) const;

    QStringList m_lines;
    Color m_color;
    QColor m_more;
    double m_lineHeight;
    TailLines::RowCache m_rowCache;
};
