#pragma once
// The ASCII camera's model: it owns the capture device behind CameraCapture and a thread of its own
// where the device is opened, read and closed, in the order asked; it publishes the latest frame as
// character lines and the camera's state as a text for the user. It never starts by itself.
//
// A stop must leave the camera off even when a start is still under way on the camera thread: every
// start takes a fresh generation and stop() clears the wanted one, so a start that finds itself no
// longer wanted closes the device before the first frame and reports nothing.
#include "platform/CameraCapture.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QThread;

class AsciiCamera : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    // The state texts the widget compares and shows.
    static const QString off;
    static const QString starting;
    static const QString running;
    static const QString denied;
    static const QString noCamera;
    static const QString inUse;
    static const QString didNotStart;

    explicit AsciiCamera(std::unique_ptr<CameraCapture> capture, QObject* parent = nullptr);
    ~AsciiCamera() override;

    const QStringList& lines() const { return m_lines; }
    const QString& state() const { return m_state; }

    // Main thread.
    void start();
    void stop();
    // The grid the view asks for; read once per frame on the camera thread.
    void setGrid(int cols, int rows);
    int cols() const { return m_cols.load(); }
    int rows() const { return m_rows.load(); }

    // One frame from the device, on the camera thread (or wherever frames come from): converted unless
    // it came 0.1 s or less after the last converted one or cannot be read; the lines reach the main
    // thread queued. True when it was converted.
    bool captureOutput(const CameraFrame& frame, Clock::time_point now = Clock::now());

signals:
    void linesChanged();
    void stateChanged();

private:
    void setState(const QString& state);
    // Sets the state from the camera thread, unless generation `g` is no longer the wanted one.
    void report(quint64 g, const QString& state);
    void post(std::function<void()> job);
    void run(quint64 g);
    void pump(quint64 g);
    QString failureText(const CameraCapture::Opened& opened) const;

    std::unique_ptr<CameraCapture> m_capture; // used only on the camera thread
    QThread* m_thread;
    QObject* m_queue; // lives on m_thread; jobs posted to it run there one after another
    QStringList m_lines;
    QString m_state;
    quint64 m_generation = 0;         // main thread
    std::atomic<quint64> m_wanted{0}; // the start that may run; 0 after a stop
    std::atomic<int> m_cols{60};
    std::atomic<int> m_rows{20};
    std::optional<Clock::time_point> m_last; // camera thread; empty means the distant past
};
