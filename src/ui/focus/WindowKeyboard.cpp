#include "ui/focus/WindowKeyboard.h"

#include "ui/focus/ActiveWindow.h"
#include "ui/kit/ModifierKeys.h"
#include "ui/kit/TypedText.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <memory>
#include <utility>

namespace {

bool within(const QWidget* area, const QWidget* widget)
{
    return area && widget && (area == widget || area->isAncestorOf(widget));
}

constexpr char windowOwn[] = "quortermWindowOwnPlace";

bool ownedByWindow(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->property(windowOwn).toBool())
            return true;
    return false;
}

} // namespace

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
    if (type == QEvent::KeyPress && passOn(watched, *static_cast<const QKeyEvent*>(event)))
        return true;
    if (type == QEvent::Show) {
        // The place shown again (the drawer opened, its tab shown, a panel laid out anew): the keyboard
        // that waited in the terminal goes back to it.
        if (m_home.widget && watched == m_home.widget.data())
            put();
        return false;
    }
    if (type == QEvent::KeyPress) {
        // Qt hands an unused key on to each parent in turn: only its first receiver counts.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget != QApplication::focusWidget() || !inWindow(widget))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The window stays key under the tab shown until the window manager hands that one the keyboard:
        // what is typed meanwhile belongs to the tab on show.
        if (typeIn(*key))
            return true;
        const bool terminal = inTerminal(widget);
        if (terminal && !holding()) {
            // The keyboard is still on its way back to a field that is the place (a tab just shown by a
            // click still held): what is typed meanwhile goes there, in order.
            if (QWidget* want = home(); want && !inTerminal(want) && want->isVisible() && want->isEnabled()) {
                QCoreApplication::sendEvent(want, key);
                put();
                return true;
            }
        }
        const WorkRule::Event work{
            WorkRule::Action::Key, terminal ? WorkRule::Target::TerminalText : WorkRule::Target::Other,
            ModifierKeys::alone(key->key()), terminal && m_keptByTerminal && m_keptByTerminal(*key)};
        // A key typed makes the place that gets it the user's, the terminal too while it stands in for a
        // place out of sight.
        if (WorkRule::countsAsWork(work))
            learn(widget);
        return false;
    }
    if (type != QEvent::MouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* press = static_cast<const QMouseEvent*>(event);
    if (widget && inWindow(widget) && press->timestamp() != m_pressedAt) {
        m_pressedAt = press->timestamp();
        // A press on the terminal's text makes it the place even when it has the keyboard already
        // (standing in), which is no focus change; so does one on a field that had it when the window
        // was not key.
        QWidget* field = nullptr;
        const WorkRule::Target target = pressTarget(widget, &field);
        if (WorkRule::countsAsWork({WorkRule::Action::Press, target}))
            learn(target == WorkRule::Target::Field ? field : widget);
        emit pressed(widget);
    }
    return false;
}

WorkRule::Target WindowKeyboard::pressTarget(QWidget* widget, QWidget** field) const
{
    if (inTerminal(widget)) {
        for (const QWidget* w = widget; w && w != terminal(); w = w->parentWidget())
            if (qobject_cast<const QAbstractSlider*>(w))
                return WorkRule::Target::TerminalScrollBar;
        return WorkRule::Target::TerminalText;
    }
    // Qt gives the keyboard to the first that takes it from a click, the pressed widget or a parent.
    for (QWidget* w = widget; w && w != m_root && inWindow(w); w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            *field = w;
            return WorkRule::Target::Field;
        }
        if (w->isWindow())
            break;
    }
    return WorkRule::Target::Other;
}

bool WindowKeyboard::pressIsWork() const
{
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (!under || !inWindow(under))
        return true;
    QWidget* field = nullptr;
    return WorkRule::countsAsWork({WorkRule::Action::Press, pressTarget(under, &field)});
}

void WindowKeyboard::attach(QWidget& root, std::function<QWidget*()> terminal,
                            std::function<bool(const QKeyEvent&)> keptByTerminal)
{
    m_root = &root;
    m_terminal = std::move(terminal);
    m_keptByTerminal = std::move(keptByTerminal);
}

void WindowKeyboard::share(GroupPlace* group)
{
    if (m_group == group)
        return;
    if (m_group)
        disconnect(m_group, nullptr, this, nullptr);
    m_group = group;
    if (!group)
        return;
    connect(group, &GroupPlace::moved, this, [this](const QObject* by) {
        if (by != this)
            follow();
    });
    // A group just made (a tab joined a lone window, a split) takes the place of the first keeper that
    // joins it, instead of sending that one's user back to the terminal.
    if (group->fresh())
        publish();
    else
        follow();
}

void WindowKeyboard::keepInWindow(QWidget& widget)
{
    widget.setProperty(windowOwn, true);
}

void WindowKeyboard::follow()
{
    if (!m_group || !m_root)
        return;
    if (const QWidget* own = holding() ? m_opener.widget : m_home.widget; own && ownedByWindow(own))
        return;
    // The same place in this window: the terminal when the way finds nothing that takes the keyboard
    // here (a drawer not built yet, a slot whose widget differs).
    QWidget* widget = m_group->way().isEmpty() ? nullptr : GroupPlace::follow(*m_root, m_group->way());
    if (widget && (!widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus || inTerminal(widget)))
        widget = nullptr;
    if (holding()) {
        m_opener = widget ? Place{widget, false} : Place{};
        return;
    }
    setPlace(widget);
}

void WindowKeyboard::publish()
{
    if (!m_group || !m_root)
        return;
    // An open panel is this window's alone: the group's place is the one it closes back to.
    const Place& place = holding() ? m_opener : m_home;
    if (place.gone())
        return;
    if (!place.widget) {
        m_group->set({}, this);
        return;
    }
    if (ownedByWindow(place.widget))
        return;
    // A place in this window's own chrome (a tab's rename field) has no way from the root view and no
    // counterpart in the other tabs: the group keeps the place it had.
    if (const GroupPlace::Way way = GroupPlace::wayTo(*m_root, *place.widget); !way.isEmpty())
        m_group->set(way, this);
}

bool WindowKeyboard::typeIn(QKeyEvent& key)
{
    WindowKeyboard* shown = m_group ? m_group->shown() : nullptr;
    if (!shown || shown == this || shown->m_group != m_group || !shown->window() || !shown->window()->isVisible())
        return false;
    QWidget* target = shown->home();
    // The window on show may not be mapped and laid out yet, so its field is not visible: the field takes
    // the keys all the same, where the terminal would only stand in for it.
    if (QWidget* place = shown->m_home.widget; place && !shown->holding() && shown->inWindow(place) &&
                                               place->isEnabled() && place->isVisibleTo(shown->window()))
        target = place;
    if (!target)
        return false;
    const bool terminal = shown->inTerminal(target);
    const WorkRule::Event work{
        WorkRule::Action::Key, terminal ? WorkRule::Target::TerminalText : WorkRule::Target::Other,
        ModifierKeys::alone(key.key()), terminal && shown->m_keptByTerminal && shown->m_keptByTerminal(key)};
    if (WorkRule::countsAsWork(work))
        shown->learn(target);
    QCoreApplication::sendEvent(target, &key);
    return true;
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
    return within(&area, now) && now->hasFocus();
}

bool WindowKeyboard::placeIn(const QWidget& area) const
{
    return within(&area, m_home.widget) || (holding() && within(&area, m_opener.widget));
}

bool WindowKeyboard::holding() const
{
    return m_held && m_panel;
}

bool WindowKeyboard::inPanel(const QWidget* widget) const
{
    return within(m_panel, widget);
}

QWidget* WindowKeyboard::home() const
{
    QWidget* place = m_home.widget;
    const bool shown = place && place->isVisible() && inWindow(place);
    if (holding())
        return shown && inPanel(place) ? place : m_panel.data();
    return shown ? place : terminal();
}

bool WindowKeyboard::inWindow(const QWidget* widget) const
{
    const QWidget* top = window();
    return widget && top && widget->window() == top;
}

bool WindowKeyboard::inTerminal(const QWidget* widget) const
{
    return within(terminal(), widget);
}

void WindowKeyboard::setPlace(QWidget* widget)
{
    if (!widget || inTerminal(widget)) {
        m_home = {};
        return;
    }
    if (m_home.widget != widget) {
        // A place that goes (a panel closed, a slot's widget replaced) leaves the keyboard nowhere: it
        // goes to the terminal, or to the panel's opener.
        connect(widget, &QObject::destroyed, this, &WindowKeyboard::put, Qt::UniqueConnection);
    }
    m_home = {widget, false};
}

bool WindowKeyboard::passOn(QObject* watched, const QKeyEvent& key)
{
    // Qt hands a key nobody used up to the window last: a slot's frame, a panel that takes no text or a
    // control let it through, and the user was typing a command. An open panel is modal and keeps it.
    QWidget* top = window();
    if (m_passing || !top || watched != top || holding() || !TypedText::is(key))
        return false;
    QWidget* into = terminal();
    if (!into || !into->isVisible() || inTerminal(QApplication::focusWidget()))
        return false;
    toTerminal();
    // This key too, so nothing typed is lost; those after it find the terminal holding the keyboard.
    const std::unique_ptr<QEvent> copy(key.clone());
    m_passing = true;
    QCoreApplication::sendEvent(into, copy.get());
    m_passing = false;
    return true;
}

void WindowKeyboard::learn(QWidget* widget)
{
    // An open panel is modal: the window's other places wait for it to close.
    if (holding() && !inPanel(widget))
        return;
    if (inTerminal(widget)) {
        m_home = {};
        publish();
        return;
    }
    // Within an open panel, the very field: the panel comes back to it after a menu or Alt.
    if (holding()) {
        setPlace(widget);
        return;
    }
    // A field of the place (a slot's) is within it.
    const QWidget* place = m_home.widget;
    if (place && place->isVisible() && within(place, widget))
        return;
    setPlace(widget);
    publish();
}

void WindowKeyboard::give(QWidget& place)
{
    if (holding() && !inPanel(&place)) {
        m_opener = {&place, false};
        publish();
        return;
    }
    setPlace(&place);
    publish();
    this->place(true);
}

void WindowKeyboard::hold(QWidget& panel)
{
    if (!holding())
        m_opener = m_home.gone() ? Place{} : m_home;
    m_held = true;
    m_panel = &panel;
    setPlace(&panel);
    place(true);
}

void WindowKeyboard::letGo()
{
    if (m_held)
        panelClosed();
    place(true);
}

void WindowKeyboard::panelClosed()
{
    m_held = false;
    m_panel = nullptr;
    m_home = m_opener.gone() ? Place{} : m_opener;
    m_opener = {};
    publish();
}

void WindowKeyboard::toTerminal()
{
    if (holding()) {
        m_opener = {};
        publish();
        return;
    }
    m_home = {};
    publish();
    if (!terminal()) {
        // A drawer shown alone: the keyboard only leaves the slot that had it.
        if (QWidget* now = focus(); now && now->hasFocus())
            now->clearFocus();
        return;
    }
    place(true);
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

void WindowKeyboard::place(bool asked)
{
    if (m_held && !m_panel)
        panelClosed(); // deleted without a word
    // Not while a mouse button is down: a pressed button that loses the keyboard drops the press, and the
    // click would do nothing. Again once it is up. The user's own request goes at once unless that is so.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        const auto* button = qobject_cast<const QAbstractButton*>(focus());
        if (!asked || (button && button->isDown())) {
            QTimer::singleShot(releasePollMs, this, &WindowKeyboard::put);
            return;
        }
    }
    QWidget* target = home();
    if (!target || !target->isVisible())
        return;
    // A field inside the place keeps it, and so does a control tabbed to there.
    const QWidget* now = focus();
    if (within(target, now) && (!qobject_cast<const QAbstractButton*>(now) || !(now->focusPolicy() & Qt::ClickFocus)))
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
        } else if (holding() && !inPanel(now)) {
            // The open panel is modal: what the user types must not reach the terminal under its dimmer.
            put();
        } else if (from && clicked && !pressIsWork()) {
            // Qt hands a press's keyboard to the nearest parent that takes clicks, so a press on the
            // terminal's scroll bar gives it to the terminal: looking, which leaves the place as it was.
            put();
        } else if (from) {
            if (!old->isVisible()) {
                // The place it left was hidden (a closed panel, the drawer shut, a slot re-measured) and
                // Qt handed it on to whatever came next: the place stays, and the terminal keeps the
                // keyboard until it shows again.
                put();
            } else {
                // The user gave it to something else in the window.
                learn(now);
            }
        }
        // Otherwise it arrived as the window became key and Qt chose a widget, wherever the pointer
        // rests: the activation puts it. A click that made the window key is a press, heard as one.
    }
    emit moved(old, now);
}
