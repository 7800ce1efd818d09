#pragma once
// One timer per frame period for every animated widget of the program. Slots that animate at the same
// rate wake the program once a frame between them, and their repaints land in the same turn of the event
// loop, so the window sends them to the display in one flush (and waits for the display once) instead of
// once per slot. The application makes one and hands it to the widgets through their services; a
// `Poller` with a frame-length period runs on it when its widget has one, and so does one told to keep
// its waits on frames (a feed that steps every few frames).
//
// The beats of a period keep one phase for as long as the clock lives, and the timer wakes only for a
// beat that somebody waits on: a waiter several beats away costs no wake-up for the beats between.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class FrameClock : public QObject {
    Q_OBJECT
public:
    // The frame of the drawer's animations (the rain, the radar): a task kept on its beats repaints with them.
    static constexpr int drawerFrameMs = 50;

    explicit FrameClock(QObject* parent = nullptr);
    ~FrameClock() override;

    // Calls `fire` once, on the first beat of the `periodMs` clock that is at least half a period away,
    // unless `receiver` is gone or cancelled by then. A receiver waits for one beat at a time: waiting
    // again replaces its earlier wait.
    void wait(int periodMs, QObject* receiver, std::function<void()> fire);
    // The same, on the first beat no more than a quarter period before `delayMs` from now.
    void waitAbout(int periodMs, int delayMs, QObject* receiver, std::function<void()> fire);
    void cancel(QObject* receiver);

    // A typed key is on its way to its echo: a beat that comes due meanwhile waits until resume() (the echo
    // is on screen) or until `limitMs` have passed, so that a frame of the drawer is never painted between a
    // key and its echo on the one GUI thread. A held beat is not lost, it comes late; the beats after it keep
    // their phase. Holding again extends the hold.
    static constexpr int holdLimitMs = 20;
    void hold(int limitMs = holdLimitMs);
    void resume();

    // Timers running now: one for each period something waits on.
    int timersRunning() const;

private:
    struct Waiter {
        QPointer<QObject> receiver;
        std::function<void()> fire;
        qint64 due = 0; // the beat's number
    };
    struct Beat {
        QTimer timer;
        qint64 armed = 0;  // the beat the timer is set for
        bool held = false; // it came due during a hold
        std::vector<Waiter> waiters;
    };

    void enqueue(int periodMs, qint64 earliestMs, QObject* receiver, std::function<void()> fire);
    void beat(int periodMs);
    void arm(int periodMs, Beat& beat);
    bool remove(QObject* receiver);

    QElapsedTimer m_since; // beat n of period p is at n * p ms
    std::map<int, std::unique_ptr<Beat>> m_beats;
    int m_firing = 0;        // the period whose waiters are being called
    qint64 m_heldUntil = -1; // ms on m_since; -1: no hold
};
