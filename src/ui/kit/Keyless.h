#pragma once
// A widget that never takes the keyboard, for every button, chip, row, strip and scroll area of the
// windows, the drawer and the widgets: a click on it acts and the keyboard stays where the user put it
// (the terminal, a field). Only what takes typing (the terminal, a text field) or keys (a keyboard slot,
// a settings sheet) takes it. Qt hands focus to the first ancestor of a clicked widget that accepts a
// click, and a button that loses the keyboard while pressed drops the press; so a widget that holds
// others (a scroll area) needs it as much as the button itself.
//
//     class RowButton : public Keyless<QAbstractButton> { ... };
//     auto* scroll = new Keyless<QScrollArea>(parent);
#include <QWidget>
#include <type_traits>
#include <utility>

template <typename Base> class Keyless : public Base {
public:
    // Never a copy, which is as impossible as the widget's own.
    template <typename... Args>
    requires(!(std::is_base_of_v<Base, std::remove_cvref_t<Args>> || ...)) explicit Keyless(Args&&... args)
        : Base(std::forward<Args>(args)...)
    {
        this->setFocusPolicy(Qt::NoFocus);
    }
};
