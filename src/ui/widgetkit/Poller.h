#pragma once
// The periodic task of a widget. It runs the action at once and then `every` seconds after each run has
// finished, only while the widget is on screen (not scrolled out of view either) and allowed to run, and never two runs
// at a time. The task's identity is the active flag and a key that names what is polled (a host list, a folder): a new
// identity restarts the cycle at once, a new interval or action alone does not.
//
// A widget owns one per task and calls poll() whenever its settings may have changed:
//
//     m_poller.poll(5.0, widgetsActive, hosts.join(','), [this](Poller::Done done) {
//         Run::capture(..., this, [this, done](const Run::Result& r) { show(r); done(); });
//     });
//
// Main thread only; `done` must be called there too, once per run (later calls are ignored).
//
// A steady period of a frame's length (a quarter second or less) sleeps on the program's `FrameClock`
// when the widget has one in its services, so slots animating at the same rate wake and repaint together.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class FrameClock;
class QWidget;
class QWindow;

class Poller : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Action = std::function<void(Done done)>;

    // `owner` is the widget whose visibility gates the task; the poller is its child. Without an owner
    // only `active` gates it.
    explicit Poller(QWidget* owner);

    void poll(double every, bool active, const QString& key, Action action);
    // For actions that finish before they return.
    void poll(double every, bool active, const QString& key, std::function<void()> action);

    // Counts the period from the start of one run to the start of the next (a run longer than the period
    // is followed at once) instead of from the end of a run.
    void setFromStart(bool fromStart) { m_fromStart = fromStart; }

    // Ends every wait on the nearest beat of the program's `FrameClock` of this period, when the widget
    // has one: a task that steps every few frames then repaints in the same turn as the animations.
    void setOnFrames(int periodMs) { m_framesMs = periodMs; }

    // A cycle is live: the task is active, configured and its widget visible.
    bool isRunning() const { return m_running; }
    // A run has started and not called done yet.
    bool isBusy() const { return m_inFlight; }
    // "true|key" or "false|key"
    const QString& identity() const { return m_identity; }

signals:
    // The cycle went live or stopped (paused, hidden, or restarting for a new identity); for work that
    // keeps running between runs, such as a stream, and must end with the cycle.
    void runningChanged(bool running);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleUpdate();
    void update();
    void watchWindow();
    void watchParents();
    void start();
    void stop();
    void runOnce();
    void finished(quint64 generation);
    FrameClock* frameClock() const;

    QWidget* m_owner;
    QPointer<QWindow> m_window;
    QList<QPointer<QWidget>> m_parents; // up to the window, watched for moves that scroll the owner away
    // A child, so whoever looks for the timers of a widget's tree finds it.
    QTimer m_sleep;
    QPointer<FrameClock> m_clock; // the clock a sleep waits on, if any
    double m_lastPeriod = -1;     // ms the last sleep was to last
    double m_every = 0;
    bool m_active = false;
    bool m_configured = false;
    QString m_identity;
    Action m_action;
    bool m_running = false;
    bool m_inFlight = false;
    bool m_startPending = false;
    bool m_updateQueued = false;
    bool m_fromStart = false;
    int m_framesMs = 0;
    QElapsedTimer m_runClock;
    quint64 m_generation = 0;
};
