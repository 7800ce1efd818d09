#pragma once
// The IRC transcript: word-wrapped rows, oldest at the top, following the newest. Each row is laid out
// once for the width it is shown at and kept with its height, so a new row costs one layout whatever the
// transcript holds, and painting draws only the rows in view. A new width or font lays every row out
// again, so a wrapped row never keeps the height of an older width.
#include "core/chat/IrcTranscriptRow.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QUuid>
#include <deque>
#include <functional>
#include <memory>

class QTextLayout;

class IrcTranscriptView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Between two rows.
    static constexpr int rowSpacing = 2;

    explicit IrcTranscriptView(QWidget* parent = nullptr);
    ~IrcTranscriptView() override;

    // Brings the view to `rows`, which only ever gain rows at the end and lose them at the front; rows
    // still shown are kept as laid out. A new last row scrolls to the bottom.
    void sync(const QList<IrcTranscriptRow>& rows, const std::function<QColor(IrcTranscriptRow::Kind)>& color);
    // New colours for every row's kind (a new theme): drawn with them, laid out as they were.
    void recolour(const std::function<QColor(IrcTranscriptRow::Kind)>& color);
    void clear();

    int count() const { return int(m_rows.size()); }
    QUuid rowId(int index) const;
    QString rowText(int index) const;
    // The row's place in the viewport (it may lie outside it).
    QRect rowRect(int index) const;
    // Rows laid out since the view was made: one per new row, plus every row for each new width or font.
    qint64 layouts() const { return m_layouts; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Row {
        QUuid id;
        QString text;
        IrcTranscriptRow::Kind kind;
        // Kept for rows short enough that their shaped glyphs cost little to hold: drawing them again
        // shapes nothing (colour emoji are slow to shape).
        std::unique_ptr<QTextLayout> layout;
        int height = 0;
    };

    void layOut(Row& row);
    void relayoutAll();
    void updateRange();
    int layoutWidth() const;

    std::deque<Row> m_rows;
    qint64 m_contentHeight = 0; // rows and the spacing between them
    int m_width = -1;           // the width the rows are laid out for
    qint64 m_layouts = 0;
    QUuid m_followed;
    std::function<QColor(IrcTranscriptRow::Kind)> m_color;
};
