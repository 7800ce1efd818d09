#pragma once
// Whether a session log wants output. The terminal's reader thread asks for every chunk it reads, so
// asking must cost next to nothing while logging is off: one lock, one read, no copy.
#include <mutex>

class CaptureFlag {
public:
    bool value() const
    {
        std::lock_guard lock(m_lock);
        return m_value;
    }
    void setValue(bool on)
    {
        std::lock_guard lock(m_lock);
        m_value = on;
    }

private:
    mutable std::mutex m_lock;
    bool m_value = false;
};
