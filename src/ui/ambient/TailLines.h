#pragma once
// The last lines of a list that fit the height it is given, one `mono` line each, top to bottom from
// the top-left corner and clipped to its space; each line's colour comes from its place among the
// lines shown.
#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>

class TailLines : public QWidget {
    Q_OBJECT
public:
    // (position among the lines shown, number of lines shown) -> colour
    using Color = std::function<QColor(int index, int count)>;

    TailLines(Color color, int lineHeight, QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    void setColor(Color color);
    const QStringList& lines() const { return m_lines; }
    // The lines that fit now: the last max(1, height / lineHeight).
    QStringList shown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    Color m_color;
    int m_lineHeight;
};
