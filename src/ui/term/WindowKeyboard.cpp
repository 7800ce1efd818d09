#include "ui/term/WindowKeyboard.h"

#include "ui/term/ActiveWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <utility>

WindowKeyboard::WindowKeyboard(const ActiveWindow& activeWindow, QObject* parent) : WindowKeyboard(parent)
{
    connect(&activeWindow, &ActiveWindow::changed, this, [this](QWidget* key) {
        if (key && key == window())
            put();
    });
}

WindowKeyboard::WindowKeyboard(QObject* parent) : QObject(parent)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(qApp, &QApplication::focusChanged, this, &WindowKeyboard::focusChanged);
        qApp->installEventFilter(this);
    }
}

bool WindowKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::Show)
        return false;
    if (type == QEvent::Show) {
        // The place shown again (the drawer opened, its tab shown, a panel laid out anew): the keyboard
        // that waited in the terminal goes back to it.
        if (m_home && watched == m_home.data())
            put();
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* press = static_cast<const QMouseEvent*>(event);
    if (widget && inWindow(widget) && press->timestamp() != m_pressedAt) {
        m_pressedAt = press->timestamp();
        emit pressed(widget);
    }
    return false;
}

void WindowKeyboard::attach(QWidget& root, std::function<QWidget*()> terminal)
{
    m_root = &root;
    m_terminal = std::move(terminal);
}

QWidget* WindowKeyboard::window() const
{
    return m_root ? m_root->window() : nullptr;
}

QWidget* WindowKeyboard::terminal() const
{
    return m_terminal ? m_terminal() : nullptr;
}

QWidget* WindowKeyboard::focus() const
{
    QWidget* top = window();
    return top ? top->focusWidget() : nullptr;
}

bool WindowKeyboard::holds(const QWidget& area) const
{
    const QWidget* now = focus();
    return now && (now == &area || area.isAncestorOf(now)) && now->hasFocus();
}

QWidget* WindowKeyboard::home() const
{
    const bool held = m_panel && m_panel->isVisible() && inWindow(m_panel);
    if (m_home && m_home->isVisible() && inWindow(m_home) &&
        (!held || m_home == m_panel || m_panel->isAncestorOf(m_home)))
        return m_home;
    return held ? m_panel.data() : terminal();
}

bool WindowKeyboard::inWindow(const QWidget* widget) const
{
    const QWidget* top = window();
    return widget && top && widget->window() == top;
}

void WindowKeyboard::give(QWidget& place)
{
    m_home = &place;
    put();
}

void WindowKeyboard::hold(QWidget& panel)
{
    m_panel = &panel;
    put();
}

void WindowKeyboard::toTerminal()
{
    m_home = nullptr;
    if (!terminal()) {
        // A drawer shown alone: the keyboard only leaves the slot that had it.
        if (QWidget* now = focus(); now && now->hasFocus())
            now->clearFocus();
        return;
    }
    put();
}

void WindowKeyboard::put()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        m_queued = false;
        place();
    });
}

void WindowKeyboard::place()
{
    // Never while a mouse button is down: a pressed button that loses the keyboard drops the press, and
    // the click would do nothing. Again once it is up.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        QTimer::singleShot(releasePollMs, this, &WindowKeyboard::put);
        return;
    }
    QWidget* target = home();
    if (!target || !target->isVisible())
        return;
    // A field inside the place keeps it, and so does a control tabbed to there.
    const QWidget* now = focus();
    if (now && (now == target || target->isAncestorOf(now)) &&
        (!qobject_cast<const QAbstractButton*>(now) || !(now->focusPolicy() & Qt::ClickFocus)))
        return;
    // Its own move is no choice of the user's: the terminal standing in for a hidden place leaves the
    // place as it is.
    m_placing = true;
    target->setFocus(Qt::OtherFocusReason);
    m_placing = false;
}

void WindowKeyboard::focusChanged(QWidget* old, QWidget* now)
{
    const bool from = inWindow(old);
    const bool to = inWindow(now);
    if (!from && !to)
        return;
    if (to && !m_placing) {
        // A button takes the keyboard by Tab alone; one that got it under a pressed mouse button was
        // clicked.
        const bool clicked = QGuiApplication::mouseButtons() != Qt::NoButton;
        if ((qobject_cast<QAbstractButton*>(now) && clicked) || qobject_cast<QMenuBar*>(now)) {
            // A button acts, a menu closed by Escape leaves its bar: the keyboard goes back where it was.
            put();
        } else if (from) {
            if (!old->isVisible()) {
                // The place it left was hidden (a closed panel, the drawer shut, a slot re-measured) and
                // Qt handed it on to whatever came next: the place stays, and the terminal keeps the
                // keyboard until it shows again.
                put();
            } else if (now == terminal()) {
                m_home = nullptr;
            } else if (!m_home || !m_home->isVisible() || !(m_home == now || m_home->isAncestorOf(now))) {
                // The user gave it to something else in the window.
                m_home = now;
            }
        } else if (now->underMouse()) {
            // A click into a window that was not key: the clicked field, not what Qt chose on activation.
            m_home = now == terminal() ? nullptr : now;
        }
        // Otherwise it arrived as the window became key and Qt chose a widget: the activation puts it.
    }
    emit moved(old, now);
}
