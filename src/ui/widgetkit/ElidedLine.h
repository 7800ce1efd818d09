#pragma once
// One line of plain text that gives up characters at the chosen end when the panel is narrow, so the
// part that matters (a path's end, a header's both ends) stays in view.
#include <QColor>
#include <QWidget>

class ElidedLine : public QWidget {
    Q_OBJECT
public:
    ElidedLine(Qt::TextElideMode mode, const QFont& font, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setColor(const QColor& color);
    const QColor& color() const { return m_color; }
    // What fits the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
    QString m_text;
    QColor m_color;
};
