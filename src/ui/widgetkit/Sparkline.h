#pragma once
// The widgets' small line graph: values from 0 (bottom) to 1 (top) spread over the width, the area
// under the line tinted. Fewer than two values draw nothing.
#include <QColor>
#include <QList>
#include <QPainter>
#include <QWidget>

class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(const QList<double>& values, const QColor& color, QWidget* parent = nullptr);

    void setValues(const QList<double>& values);
    void setColor(const QColor& color);

    // Draws into `area`; a value below 0 or not a number counts as 0, one above 1 as 1.
    static void paint(QPainter& painter, const QRectF& area, const QList<double>& values, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> m_values;
    QColor m_color;
};
