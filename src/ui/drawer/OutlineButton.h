#pragma once
// The small outlined button of the drawer and its widgets: a symbol and a title on one line in the
// chrome font, outlined in the same colour. Only the symbol when the title is empty. Faded while disabled.
#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

class OutlineButton : public QAbstractButton {
    Q_OBJECT
public:
    OutlineButton(const QString& title, const QString& symbol, const QColor& color, std::function<void()> action = {},
                  QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    void setColor(const QColor& color);
    const QColor& color() const { return m_color; }

    // Lets the button shrink to its symbol when its row is short of space; it then shows `tip`.
    void setCollapsible(const QString& tip);
    // The title is on show (not collapsed, not empty).
    bool showsTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize sizeWith(bool title) const;

    QString m_symbol;
    QColor m_color;
    std::optional<QString> m_collapsedTip;
};

// The widgets' control button: title, symbol name, colour, action.
OutlineButton* outlined(const QString& title, const QString& symbol, const QColor& color, std::function<void()> action,
                        QWidget* parent = nullptr);
