#pragma once
// The timers of the drawer's models (the shuffle tick, the delayed resume after a screen lock). Models
// take a factory instead of owning a QTimer so that tests can drive time by hand.
#include <chrono>
#include <functional>
#include <memory>

class TaskTimer {
public:
    using Timeout = std::function<void()>;
    // Makes a stopped timer that calls `timeout` on each expiry.
    using Factory = std::function<std::unique_ptr<TaskTimer>(Timeout timeout)>;

    virtual ~TaskTimer() = default;

    // (Re)starts the wait: the first expiry comes `interval` after this call.
    virtual void start(std::chrono::milliseconds interval, bool repeating) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // Timers on the event loop of the thread that makes them.
    static Factory qtFactory();
};
