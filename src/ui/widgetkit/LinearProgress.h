#pragma once
// The widgets' thin progress bar: a rounded track with the filled part in a tint. A value below 0 or
// not a number counts as 0, one above 1 as 1.
#include <QColor>
#include <QPainter>
#include <QWidget>

class LinearProgress : public QWidget {
    Q_OBJECT
public:
    static constexpr double thickness = 4;

    explicit LinearProgress(QWidget* parent = nullptr);

    void setValue(double value);
    void setColors(const QColor& tint, const QColor& track);
    double value() const { return m_value; }
    QColor tint() const { return m_tint; }

    // Draws the bar centred vertically in `area`.
    static void paint(QPainter& painter, const QRectF& area, double value, const QColor& tint, const QColor& track);

    QSize sizeHint() const override { return {60, int(thickness) + 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value = 0;
    QColor m_tint;
    QColor m_track;
};
