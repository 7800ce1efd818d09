/*
 * Implements TaskTimer on a QTimer and hands it out through a factory. Each timer owns its
 * callback and its QTimer, so destroying it also ends the expiries.
 */
#include "core/drawer/TaskTimer.h"

#include <QTimer>

namespace {

class QtTaskTimer final : public TaskTimer {
public:
    explicit QtTaskTimer(Timeout timeout)
    {
        m_timer.setTimerType(Qt::CoarseTimer);
        // The callback has no context object, so it runs in the thread of m_timer.
        QObject::connect(&m_timer, &QTimer::timeout, [timeout = std::move(timeout)] {
            if (timeout)
                timeout();
        });
    }

    void start(std::chrono::milliseconds interval, bool repeating) override
    {
        m_timer.setSingleShot(!repeating);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

TaskTimer::Factory TaskTimer::qtFactory()
{
    return
        [](Timeout timeout) -> std::unique_ptr<TaskTimer> { return std::make_unique<QtTaskTimer>(std::move(timeout)); };
}
