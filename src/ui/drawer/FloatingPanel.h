#pragma once
// The frame the drawer's floating panels (widget picker, slot settings editor) share: a `panel` fill, a
// 1.5-pixel `primary` border on a rounded rectangle of radius 6 and a `primary` glow around it. The widget
// keeps a margin of the glow's radius around the panel so the glow is not clipped; content goes into
// body().
#include "core/theme/CyberTheme.h"
#include "ui/theme/NeonShadow.h"

#include <QPainterPath>
#include <QWidget>

class QLabel;
class QScrollArea;

class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int glowRadius = 16;

    explicit FloatingPanel(const CyberTheme& theme, QWidget* parent = nullptr);

    QWidget* body() const { return m_body; }
    const CyberTheme& theme() const { return m_theme; }
    // The panel's own size, glow margin left out.
    void setPanelSize(const QSize& size);
    // Sizes the panel for the area it floats over. The size is fixed (setPanelSize), so the host centres
    // the panel at the size this leaves, not at its size hint.
    virtual void fitTo(const QSize& available) = 0;
    // A scroll area inside the panel: no frame, no fill, a thin scroll bar in the theme's colours.
    void styleScrollArea(QScrollArea* area) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Tab goes round the panel's own fields and controls, as in a dialog, never out to the window behind.
    bool focusNextPrevChild(bool next) override;

private:
    CyberTheme m_theme;
    QWidget* m_body;
    NeonShadow::Cache m_glow; // a caret blink inside repaints the panel under it
};

// Drawing helpers the drawer's panels share.
namespace PanelStyle {

// A rounded rectangle inset by half a stroke, so that a stroke of that width stays inside `bounds`.
QPainterPath roundedRect(const QRectF& bounds, qreal radius, qreal stroke = 1);
// A plain-text label in one font and colour.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wrap = false);

} // namespace PanelStyle
