#pragma once
// The small bordered button of the window chrome: the symbol and the title (the symbol alone for an
// empty title) in the chrome font and colour, outlined by a thin rounded rectangle of the same colour,
// faded when disabled. It has no hover effect; the whole padded rectangle takes the click.
#include <QAbstractButton>
#include <QColor>
#include <functional>

class OutlineButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal paddingX = 8;
    static constexpr qreal paddingY = 3;
    static constexpr qreal cornerRadius = 4;
    static constexpr qreal disabledOpacity = 0.35;
    static constexpr qreal symbolSpacing = 4;

    OutlineButton(const QString& title, const QString& systemImage, const QColor& color, std::function<void()> action,
                  QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);
    QString systemImage() const { return m_systemImage; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The symbol's side: the chrome font's cap-to-descent height, 0 when the program has no picture.
    qreal symbolSize() const;

    QString m_systemImage;
    QColor m_color;
    std::function<void()> m_action;
};
