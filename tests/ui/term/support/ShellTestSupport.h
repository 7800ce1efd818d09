#pragma once
// Helpers of the session tests: the shell integration's reports as bytes, captured log lines, a scoped
// environment variable and a stand-in for the window system's key window.
#include "ui/focus/ActiveWindow.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <mutex>
#include <optional>
#include <utility>

namespace ShellTest {

// One OSC report as the shell sends it.
inline QByteArray osc(const QByteArray& body)
{
    return "\x1b]" + body + "\x07";
}

// Collects every log line while it lives (log lines may come from any thread).
class LogCapture {
public:
    LogCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            std::lock_guard lock(mutex());
            lines() << text;
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList all() const
    {
        std::lock_guard lock(mutex());
        return lines();
    }
    bool contains(const QString& line) const { return all().contains(line); }
    // The lines that start with `prefix`, in order.
    QStringList starting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& line : all())
            if (line.startsWith(prefix))
                out << line;
        return out;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler m_previous = nullptr;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// Which window is key, as the test says: other test processes on the same display take the keyboard
// whenever they like, so tests that depend on it say it themselves, and hand this to what they build in
// place of the window system's. Starts in the background.
class FakeActivation : public ActiveWindow {
public:
    FakeActivation()
        : ActiveWindow(
              {[this] { return m_active; }, [this]() -> QWidget* { return m_active ? m_window.data() : nullptr; }})
    {
    }
    FakeActivation(const FakeActivation&) = delete;
    FakeActivation& operator=(const FakeActivation&) = delete;

    // `window` becomes key, and everyone watching hears of it.
    void activate(QWidget* window)
    {
        const bool was = std::exchange(m_active, true);
        m_window = window;
        if (!was)
            announceApplicationActive(true);
        announce(window);
    }
    void background()
    {
        if (std::exchange(m_active, false))
            announceApplicationActive(false);
    }

private:
    bool m_active = false;
    QPointer<QWidget> m_window;
};

} // namespace ShellTest
