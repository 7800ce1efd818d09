#pragma once
// The scanline overlay of the neon look: thin dark lines 3 px apart over whatever lies below, as
// strong as a theme's scanline value. It takes no pointer events, and below a visible strength it
// hides itself so no drawing pass is spent on it.
#include <QColor>
#include <QWidget>

class Scanlines : public QWidget {
    Q_OBJECT

public:
    static constexpr double threshold = 0.001;
    static constexpr int pitch = 3;
    // Darkness of a line at full strength.
    static constexpr double strength = 0.6;

    explicit Scanlines(double opacity = 0, QWidget* parent = nullptr);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

    // Whether the strength draws anything: above the threshold (not a number counts as none).
    static bool isVisibleAt(double opacity);
    // Black at opacity × 0.6, clamped to fully opaque.
    static QColor lineColor(double opacity);
    // Draws the lines over `frame` in one pass: a 1-px rectangle at y = 0, 3, 6, … below its height.
    static void paint(QPainter& painter, const QRectF& frame, double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity = 0;
    bool m_hiddenByStrength = false;
};
