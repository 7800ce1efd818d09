#pragma once
// Where one window's keyboard belongs, and putting it there. Every terminal window has one, made by the
// composition with its root view: it knows the window's terminal, remembers the user's place in that window
// (where the user last typed or clicked: the terminal, a slot, a field, an open panel) and puts the keyboard
// back there after anything passes: the window becoming key again, a menu or the menu bar letting go, the
// place shown again after it was hidden (the drawer closed and opened, a tab shown again, a panel
// re-measured). While the place is hidden the terminal stands in for it; the keeper's own moves never change
// the place, the user's keys and presses do, in the terminal too while it stands in. A panel holds the
// keyboard while it is open and hands it back to the place it was opened from when it closes. Only when
// the place is gone (deleted: a panel closed, a slot's widget replaced) does the terminal get it. A clicked
// button or the menu bar never becomes the place; a control tabbed to keeps the keyboard. It is the one
// object that follows Qt's focus changes for its window and the one that moves its keyboard; the window's
// parts ask it, and hear from it, instead of reading the application's focus or setting it themselves.
// Main thread only.
#include "ui/focus/GroupPlace.h"
#include "ui/focus/WorkRule.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;

class ActiveWindow;
class QKeyEvent;

class WindowKeyboard : public QObject {
    Q_OBJECT
public:
    explicit WindowKeyboard(const ActiveWindow& activeWindow, QObject* parent = nullptr);
    // One that does not hear of activations (a drawer shown alone).
    explicit WindowKeyboard(QObject* parent = nullptr);

    // The window's root view (its window is this one's), how to find the terminal it shows, and which
    // keys that terminal keeps for itself (scrolling, copying) rather than hand to its program.
    void attach(QWidget& root, std::function<QWidget*()> terminal,
                std::function<bool(const QKeyEvent&)> keptByTerminal = {});
    // The place of the window's tab group, which this window's place follows and moves (none: a place of
    // the window's own). A keeper that joins takes the group's place, or gives its own to a group just made.
    void share(GroupPlace* group);
    // `widget` is a place of its window alone (a tab's rename field, which each window draws for itself):
    // the group does not take it up, nor does it move the window's keyboard away from it.
    static void keepInWindow(QWidget& widget);

    QWidget* window() const;
    QWidget* terminal() const;
    // The widget of this window that has the keyboard, or gets it when the window is key.
    QWidget* focus() const;
    // The keyboard is on `area` or inside it.
    bool holds(const QWidget& area) const;
    // The user's place is `area` or inside it (whether or not it is shown).
    bool placeIn(const QWidget& area) const;
    // Where the keyboard belongs now.
    QWidget* home() const;

    // The user asked for `place` (a field they started typing in, a slot chosen by a command); the keyboard
    // goes there at once. While a panel holds the keyboard, a place outside it is where the panel closes to.
    void give(QWidget& place);
    // The keyboard belongs to the terminal again; it goes there at once (with no terminal, it leaves the
    // window's widgets). Not while a panel holds it: then once the panel closes.
    void toTerminal();
    // An open panel of the window (the palette, a settings sheet) holds the keyboard until it closes, and
    // then hands it back to the place it was opened from.
    void hold(QWidget& panel);
    // The panel that held the keyboard closed: it goes back to the place the panel was opened from (the
    // terminal when that is gone), at once.
    void letGo();
    // Puts the keyboard where it belongs, on the next turn of the event loop (once whatever moved it
    // meanwhile is done).
    void put();

signals:
    // The keyboard moved to, from or within this window.
    void moved(QWidget* old, QWidget* now);
    // A mouse button went down on `widget` of this window (the deepest widget under the pointer, whether
    // or not it takes the press), so a part can tell a click on it from a click elsewhere.
    void pressed(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How often a put waits for the mouse button to come up.
    static constexpr int releasePollMs = 20;

    // A place: a widget, or the terminal (whichever the window shows) when it names none. One that named a
    // widget since deleted is gone.
    struct Place {
        QPointer<QWidget> widget;
        bool terminal = true;
        bool gone() const { return !terminal && !widget; }
    };

    void focusChanged(QWidget* old, QWidget* now);
    // What a press on `widget` is to the rule, and the field it gives the keyboard to when it does.
    // The press under way (the widget under the pointer) is work: a press on the terminal's text or a field.
    bool pressIsWork() const;
    WorkRule::Target pressTarget(QWidget* widget, QWidget** field) const;
    // The group's place moved elsewhere: this window's follows.
    void follow();
    // This window's place moved by the user's doing: the group's moves with it.
    void publish();
    // A key typed into this window while another tab of its group is being shown goes to that tab's
    // place; false when that one has none.
    bool typeIn(QKeyEvent& key);
    bool inWindow(const QWidget* widget) const;
    bool inTerminal(const QWidget* widget) const;
    bool holding() const;
    bool inPanel(const QWidget* widget) const;
    // A typed character that came up to the window unused (nothing where it arrived takes text): the
    // terminal gets it and becomes the place. False when it is not one.
    bool passOn(QObject* watched, const QKeyEvent& key);
    void learn(QWidget* widget);
    void setPlace(QWidget* widget);
    void panelClosed();
    // `asked`: the user's own request, which a pressed mouse button does not hold up (only a pressed
    // button that has the keyboard does).
    void place(bool asked = false);

    QPointer<QWidget> m_root;
    std::function<QWidget*()> m_terminal;
    std::function<bool(const QKeyEvent&)> m_keptByTerminal;
    QPointer<GroupPlace> m_group;
    Place m_home;
    QPointer<QWidget> m_panel;
    bool m_held = false;
    // Where the open panel was opened from.
    Place m_opener;
    bool m_queued = false;
    bool m_placing = false;
    bool m_passing = false;
    // The press last reported: Qt hands an unused press on to each parent in turn.
    quint64 m_pressedAt = 0;
};
