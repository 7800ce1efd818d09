#pragma once
// The small outlined button of the drawer's panels: the title in the chrome font and one colour, an
// outline of radius 4 in the same colour, 8 pixels of inset left and right and 3 above and below; the
// whole rectangle answers clicks and a disabled button fades to 35 %.
#include <QAbstractButton>
#include <QColor>

class PanelButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelButton(const QString& title, const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
