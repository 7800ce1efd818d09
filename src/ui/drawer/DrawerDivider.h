#pragma once
// The 9-point strip between the terminal and the drawer. It only reports what the user does: every step
// of a drag with the width to show (never below the minimum; a drag does not collapse while it runs),
// the outcome when the drag ends, and a double-click. The host applies them.
#include "core/drawer/DrawerWidth.h"
#include "core/theme/CyberTheme.h"
#include "ui/theme/NeonShadow.h"

#include <QWidget>
#include <optional>

class DrawerDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int thickness = 9;

    DrawerDivider(const CyberTheme& theme, double width, double window, QWidget* parent = nullptr);

    void setTheme(const CyberTheme& theme);
    // The drawer's current width and the window content's width, as the host computes them.
    void setWidths(double width, double window);
    double drawerWidth() const { return m_width; }
    double windowWidth() const { return m_window; }

    bool isHovered() const { return m_hover; }
    bool isDragging() const { return m_start.has_value(); }
    const NeonShadow::Cache& glow() const { return m_glow; }

    // The live width for a drag that has moved `translation` (positive: to the right) from `start`.
    static double liveWidth(double start, double translation, double window);

signals:
    void dragged(double width);
    void dragEnded(DrawerWidth::Drag outcome);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CyberTheme m_theme;
    double m_width;
    double m_window;
    std::optional<double> m_start;
    std::optional<QPointF> m_pressAt; // global position of the press
    bool m_hover = false;
    NeonShadow::Cache m_glow; // the dots' glow, the same at every hover and drag
};
