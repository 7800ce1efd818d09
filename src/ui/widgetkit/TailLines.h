#pragma once
// A bottom-anchored list of lines: as many rows of `lineHeight` as the area holds (at least one), showing
// the newest lines, each row coloured by its position among the rows on show. Used by the hex stream and
// by the monitors' log panes; BusyLines colours by text instead.
#include <QColor>
#include <QHash>
#include <QStaticText>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPainter;

class TailLines : public QWidget {
    Q_OBJECT
public:
    // Row index (0 = top row on show) and the number of rows on show.
    using Color = std::function<QColor(int row, int rows)>;
    // The same with the row's text, for views that colour by what a line says.
    using RowColor = std::function<QColor(int row, int rows, const QString& text)>;

    // Rows laid out by one paint and kept for the next: a tail that moves on by a line lays out only
    // the new one. One per view; it follows the width it is painted at.
    class RowCache {
    public:
        // Rows laid out since the cache was made.
        int laidOut() const { return m_laidOut; }

    private:
        friend class TailLines;
        const QStaticText& row(const QString& line, double width);
        void finish();

        QHash<QString, QStaticText> m_rows;
        QHash<QString, QStaticText> m_next;
        double m_width = -1;
        int m_laidOut = 0;
    };

    TailLines(const QStringList& lines, Color color, double lineHeight, QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    void setColor(Color color);
    const QStringList& lines() const { return m_lines; }
    double lineHeight() const { return m_lineHeight; }

    // The rows an area of `height` holds: its whole multiples of lineHeight, never fewer than one.
    static int rowsFor(double height, double lineHeight);
    // The newest `rows` lines (all when there are fewer), oldest first.
    static QStringList visible(const QStringList& lines, int rows);
    // The start of a line that a row `width` wide can show in the mono font, cut by character count
    // before any shaping, with "…" when something was cut: a very long line costs a paint no more than
    // a short one.
    static QString rowText(const QString& line, double width);
    // The most characters a row of `width` holds: twice the mono font's cells, for narrower fallback glyphs.
    static qsizetype rowCharacters(double width);
    // Draws the rows top-down from area's top-left, clipped to area, one line each in the widgets' mono font;
    // with a cache, rows it already holds are not laid out again.
    static void paintRows(QPainter& painter, const QRectF& area, const QStringList& lines, double lineHeight,
                          const RowColor& color, RowCache* cache = nullptr);
    const RowCache& rowCache() const { return m_rowCache; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    Color m_color;
    double m_lineHeight;
    RowCache m_rowCache;
};
