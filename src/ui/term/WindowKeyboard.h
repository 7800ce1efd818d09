#pragma once
// Where one window's keyboard belongs, and putting it there. Every terminal window has one, made with its
// root view: it knows the window's terminal, remembers the place the user last gave the keyboard to in
// that window (a slot, a field, an open panel; the terminal when nothing else claimed it) and puts the
// keyboard back there whenever the window becomes key, and whenever that place goes away (a panel
// closed, the drawer hid its slot), never while a mouse button is down. A clicked button or the menu bar
// never becomes the place: the keyboard goes back to where it was; a control tabbed to keeps it. It is the one object
// that follows Qt's focus changes for its window; the window's parts ask it, and hear from it, instead of reading the
// application's focus. Main thread only.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class ActiveWindow;

class WindowKeyboard : public QObject {
    Q_OBJECT
public:
    explicit WindowKeyboard(const ActiveWindow& activeWindow, QObject* parent = nullptr);
    // One that does not hear of activations (a drawer shown alone).
    explicit WindowKeyboard(QObject* parent = nullptr);

    // The window's root view (its window is this one's) and how to find the terminal it shows.
    void attach(QWidget& root, std::function<QWidget*()> terminal);

    QWidget* window() const;
    QWidget* terminal() const;
    // The widget of this window that has the keyboard, or gets it when the window is key.
    QWidget* focus() const;
    // The keyboard is on `area` or inside it.
    bool holds(const QWidget& area) const;
    // Where the keyboard belongs now.
    QWidget* home() const;

    // The keyboard belongs to `place` (a panel that opened, a slot chosen by a command); it goes there.
    void give(QWidget& place);
    // The keyboard belongs to the terminal again; it goes there.
    void toTerminal();
    // Puts the keyboard where it belongs, on the next turn of the event loop (once whatever moved it
    // meanwhile is done).
    void put();

signals:
    // The keyboard moved to, from or within this window.
    void moved(QWidget* old, QWidget* now);

private:
    // How often a put waits for the mouse button to come up.
    static constexpr int releasePollMs = 20;

    void focusChanged(QWidget* old, QWidget* now);
    bool inWindow(const QWidget* widget) const;
    void place();

    QPointer<QWidget> m_root;
    std::function<QWidget*()> m_terminal;
    // None: the terminal.
    QPointer<QWidget> m_home;
    bool m_queued = false;
};
