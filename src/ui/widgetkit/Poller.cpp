#include "ui/widgetkit/Poller.h"

#include "ui/widgetkit/CyberWidget.h"
#include "ui/widgetkit/FrameClock.h"
#include "ui/widgetkit/WindowVisibility.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Periods up to this long are animation frames.
constexpr double maxFrameMs = 250;

} // namespace

Poller::Poller(QWidget* owner) : QObject(owner), m_owner(owner), m_sleep(this)
{
    m_sleep.setSingleShot(true);
    connect(&m_sleep, &QTimer::timeout, this, [this] {
        if (m_running)
            runOnce();
    });
    if (m_owner)
        m_owner->installEventFilter(this);
}

void Poller::poll(double every, bool active, const QString& key, Action action)
{
    m_every = every;
    m_action = std::move(action);
    QString identity = (active ? QStringLiteral("true|") : QStringLiteral("false|")) + key;
    const bool changed = !m_configured || identity != m_identity;
    m_configured = true;
    m_active = active;
    m_identity = std::move(identity);
    if (changed && m_running)
        stop(); // update() below starts the new cycle at once
    update();
}

void Poller::poll(double every, bool active, const QString& key, std::function<void()> action)
{
    poll(every, active, key, [action = std::move(action)](const Done& done) {
        if (action)
            action();
        done();
    });
}

bool Poller::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::WindowStateChange:
        case QEvent::Move:
        case QEvent::Resize:
            scheduleUpdate();
            break;
        default:
            break;
        }
    } else if (std::any_of(m_parents.cbegin(), m_parents.cend(),
                           [watched](const QPointer<QWidget>& parent) { return parent == watched; })) {
        // A scroll area moves its content and a layout its items: the owner may have left the view.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
            scheduleUpdate();
            break;
        default:
            break;
        }
    } else if (watched == m_window &&
               (event->type() == QEvent::Expose || event->type() == QEvent::DynamicPropertyChange)) {
        scheduleUpdate();
    }
    return QObject::eventFilter(watched, event);
}

// Show, hide and expose arrive in bursts and some before the widget's state settles, so they are folded
// into one look at the next turn of the event loop.
void Poller::scheduleUpdate()
{
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updateQueued = false;
            update();
        },
        Qt::QueuedConnection);
}

void Poller::watchWindow()
{
    QWindow* window = m_owner ? m_owner->window()->windowHandle() : nullptr;
    if (window == m_window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (window) {
        window->installEventFilter(this);
        connect(window, &QWindow::windowStateChanged, this, &Poller::scheduleUpdate);
        connect(window, &QWindow::visibleChanged, this, &Poller::scheduleUpdate);
    }
}

void Poller::watchParents()
{
    QList<QPointer<QWidget>> parents;
    for (QWidget* w = m_owner; w && !w->isWindow() && w->parentWidget(); w = w->parentWidget())
        parents.append(w->parentWidget());
    if (parents == m_parents)
        return;
    for (const QPointer<QWidget>& parent : std::as_const(m_parents))
        if (parent)
            parent->removeEventFilter(this);
    m_parents = std::move(parents);
    for (const QPointer<QWidget>& parent : std::as_const(m_parents))
        parent->installEventFilter(this);
}

void Poller::update()
{
    watchWindow();
    watchParents();
    const bool visible = !m_owner || quorVisible(m_owner);
    const bool shouldRun = m_configured && m_active && visible;
    if (shouldRun && !m_running)
        start();
    else if (!shouldRun && m_running)
        stop();
}

void Poller::start()
{
    ++m_generation;
    m_running = true;
    emit runningChanged(true);
    // Runs never overlap: a cycle that starts while the last one's run is still out begins when it returns.
    if (m_inFlight)
        m_startPending = true;
    else
        runOnce();
}

void Poller::stop()
{
    ++m_generation;
    m_running = false;
    m_startPending = false;
    m_sleep.stop();
    if (m_clock)
        m_clock->cancel(this);
    emit runningChanged(false);
}

void Poller::runOnce()
{
    m_inFlight = true;
    m_runClock.start();
    const quint64 generation = m_generation;
    auto called = std::make_shared<bool>(false);
    QPointer<Poller> self(this);
    Done done = [self, generation, called] {
        if (*called)
            return;
        *called = true;
        if (self)
            self->finished(generation);
    };
    // A copy: the action may call poll() and replace m_action while it runs.
    const Action action = m_action;
    if (action)
        action(done);
    else
        done();
}

void Poller::finished(quint64 generation)
{
    m_inFlight = false;
    if (m_startPending) {
        m_startPending = false;
        if (m_running)
            runOnce();
        return;
    }
    if (generation != m_generation || !m_running)
        return;
    // The period counts from the end of a run. NaN and negatives mean no pause; an interval beyond what a
    // timer can hold means the action ran once for this cycle.
    double ms = m_every > 0 ? std::ceil(m_every * 1000.0) : 0.0;
    if (ms > double(INT_MAX))
        return;
    // Only a steady period: a wait that changes from run to run (to land on a time of its own) keeps it.
    const bool steady = ms == m_lastPeriod;
    m_lastPeriod = ms;
    if (m_framesMs > 0 && ms > 0) {
        m_clock = frameClock();
        if (m_clock) {
            if (m_fromStart)
                ms = std::max(0.0, ms - double(m_runClock.elapsed()));
            m_clock->waitAbout(m_framesMs, static_cast<int>(ms), this, [this, generation] {
                if (generation == m_generation && m_running)
                    runOnce();
            });
            return;
        }
    }
    if (steady && ms > 0 && ms <= maxFrameMs) {
        m_clock = frameClock();
        if (m_clock) {
            // The clock's beats keep their period whatever the runs take, so from-start needs nothing more.
            m_clock->wait(static_cast<int>(ms), this, [this, generation] {
                if (generation == m_generation && m_running)
                    runOnce();
            });
            return;
        }
    }
    if (m_fromStart)
        ms = std::max(0.0, ms - double(m_runClock.elapsed()));
    m_sleep.start(static_cast<int>(ms));
}

FrameClock* Poller::frameClock() const
{
    for (QWidget* w = m_owner; w; w = w->parentWidget())
        if (const auto* widget = qobject_cast<const CyberWidget*>(w))
            return widget->context().services.frames;
    return nullptr;
}
