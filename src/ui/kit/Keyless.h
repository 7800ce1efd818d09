#pragma once
// A widget a click never gives the keyboard, for every button, chip, row, strip and scroll area of the
// windows, the drawer and the widgets: a click on it acts and the keyboard stays where the user put it
// (the terminal, a field). Qt hands focus to the first ancestor of a clicked widget that accepts a
// click, and a button that loses the keyboard while pressed drops the press; so a widget that holds
// others (a scroll area) needs it as much as the button itself.
//
// A button still takes the keyboard by Tab, as in any dialog: it shows a ring in its palette's
// highlight (the window's theme puts its own colour there), Space and Return press it, and the arrows
// move to its neighbours in a chip group or a list. Whatever holds others never takes it.
//
//     class RowButton : public Keyless<QAbstractButton> { ... };
//     auto* scroll = new Keyless<QScrollArea>(parent);
#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <type_traits>
#include <utility>

template <typename Base> class Keyless : public Base {
public:
    static constexpr bool control = std::is_base_of_v<QAbstractButton, Base>;

    // Never a copy, which is as impossible as the widget's own.
    template <typename... Args>
    requires(!(std::is_base_of_v<Base, std::remove_cvref_t<Args>> || ...)) explicit Keyless(Args&&... args)
        : Base(std::forward<Args>(args)...)
    {
        this->setFocusPolicy(control ? Qt::TabFocus : Qt::NoFocus);
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = Base::event(event);
        // After the widget's own painting, whoever drew it.
        if constexpr (control)
            if (event->type() == QEvent::Paint && this->hasFocus()) {
                QPainter painter(this);
                painter.setRenderHint(QPainter::Antialiasing);
                QColor ring = this->palette().color(QPalette::Highlight);
                ring.setAlpha(255);
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(ring, 2));
                painter.drawRoundedRect(QRectF(this->rect()).adjusted(1, 1, -1, -1), 3, 3);
                // A dark line inside it, so the ring shows on a control filled with the same colour (a
                // chosen chip).
                painter.setPen(QPen(this->palette().color(QPalette::Window), 1));
                painter.drawRoundedRect(QRectF(this->rect()).adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
            }
        return handled;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if constexpr (control)
            if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                this->click();
                return;
            }
        Base::keyPressEvent(event);
    }
};
