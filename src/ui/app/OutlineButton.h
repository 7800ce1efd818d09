#pragma once
// The small bordered button of the window chrome: its title in the chrome font and colour, padded 8 by 3
// px, outlined by a 1 px rounded rectangle in the same colour; drawn at 35 % while disabled.
#include <QAbstractButton>
#include <QColor>

class OutlineButton : public QAbstractButton {
    Q_OBJECT
public:
    OutlineButton(const QString& title, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
