#pragma once
// One timer per frame period for every animated widget of the program. Slots that animate at the same
// rate wake the program once a frame between them, and their repaints land in the same turn of the event
// loop, so the window sends them to the display in one flush (and waits for the display once) instead of
// once per slot. The application makes one and hands it to the widgets through their services; a
// `Poller` with a frame-length period runs on it when its widget has one.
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
    explicit FrameClock(QObject* parent = nullptr);
    ~FrameClock() override;

    // Calls `fire` once, on the first beat of the `periodMs` timer that is at least half a period away,
    // unless `receiver` is gone or cancelled by then. A receiver waits for one beat at a time: waiting
    // again replaces its earlier wait.
    void wait(int periodMs, QObject* receiver, std::function<void()> fire);
    void cancel(QObject* receiver);

    // Timers running now: one for each period something waits on.
    int timersRunning() const;

private:
    struct Waiter {
        QPointer<QObject> receiver;
        std::function<void()> fire;
        bool skip = false; // the next beat was too close when it came
    };
    struct Beat {
        QTimer timer;
        std::vector<Waiter> waiters;
    };

    void beat(int periodMs);
    bool remove(QObject* receiver);

    std::map<int, std::unique_ptr<Beat>> m_beats;
    int m_firing = 0; // the period whose waiters are being called
};
