#pragma once
// The small bordered button of the window chrome, the drawer and the widgets: a symbol, or the title with
// the symbol beside it, in one colour inside a rounded outline of the same colour. Drawn at 0.35 opacity
// while disabled; no hover effect. With a menu, a click drops the menu down instead.
#include "ui/kit/Keyless.h"

#include <QAbstractButton>
#include <QColor>
#include <QMenu>
#include <QPointer>
#include <functional>
#include <optional>

class OutlineButton : public Keyless<QAbstractButton> {
    Q_OBJECT
public:
    static constexpr int padX = 8;
    static constexpr int padY = 3;
    static constexpr qreal corner = 4;

    // An empty title shows the symbol alone; `action` runs on every click.
    OutlineButton(const QString& title, const QString& systemImage, const QColor& color,
                  std::function<void()> action = {}, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);
    QString systemImage() const { return m_systemImage; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void setMenu(QMenu* menu);
    QMenu* menu() const { return m_menu; }

    // Lets the button shrink to its symbol when its row is short of space; it then shows `tip`.
    void setCollapsible(const QString& tip);
    // For a row that decides itself which buttons fold: folded, the button is its symbol alone in a box
    // of that size, named in its tooltip; unfolded, its whole title.
    void setFolded(bool folded);
    bool isFolded() const { return m_folded; }
    // The width folding gives back.
    int foldSaving() const;
    // The title is on show (not collapsed, not empty).
    bool showsTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int symbolSize() const;
    QSize sizeWith(bool title) const;

    QString m_systemImage;
    bool m_hasSymbol; // looked up once: the name never changes
    QColor m_color;
    QPointer<QMenu> m_menu;
    std::optional<QString> m_collapsedTip;
    bool m_folded = false;
};

// The widgets' control button: title, symbol name, colour, action.
OutlineButton* outlined(const QString& title, const QString& systemImage, const QColor& color,
                        std::function<void()> action, QWidget* parent = nullptr);
