#pragma once
// The busy feed's line list: laid out like TailLines, each row coloured from its text and whether it is
// the newest row on show.
#include "ui/widgetkit/TailLines.h"

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>

class BusyLines : public QWidget {
    Q_OBJECT
public:
    using Color = std::function<QColor(const QString& text, bool isLast)>;

    BusyLines(const QStringList& lines, Color color, double lineHeight, QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    void setColor(Color color);
    const QStringList& lines() const { return m_lines; }
    // What the current height shows, oldest first.
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    Color m_color;
    double m_lineHeight;
    TailLines::RowCache m_rowCache;
};
