#pragma once
// The session pump under a TerminalView: the terminal, the lock that guards it, the child on its pty,
// and the child's output on its way to the screen. Output read by the pty's reader thread is tapped,
// kept while held, or parsed in slices under the lock; the escape-sequence observers run outside the
// lock; and at most one outputReady() at a time tells the GUI thread that a frame may be due, which
// the pump's FramePacer times. No painting, input or selection here: that is the view's.
//
// Threads: the raw-output tap and the observers run on the thread that parsed the bytes (the reader
// thread for child output, the caller's for feed() and releaseOutput()). Every signal is emitted on
// the GUI thread, queued from the parsing thread, in the order the child caused it.
#include "ui/term/FramePacer.h"
#include "vt/screen/Terminal.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace vt {
class PtyChild;
}

class TerminalPump : public QObject, private vt::TerminalEvents {
    Q_OBJECT
public:
    using EscapeObserver = std::function<void(const vt::OscReport&)>;
    using RawOutputTap = std::function<void(const char* data, size_t size)>;

    static constexpr qsizetype kDefaultOutputCap = 256 * 1024;
    static constexpr size_t kEarlyInputCap = 64 * 1024; // a paste into a window whose shell is late
    static constexpr size_t kMaxParseSlice = 64 * 1024; // most bytes parsed per hold of the lock

    explicit TerminalPump(QObject* parent = nullptr);
    // Ends the reader thread before any member goes: it calls into this object.
    ~TerminalPump() override;

    // The terminal and the lock that guards it. Hold the lock for every access; never call out to
    // user code while holding it.
    std::mutex& mutex() const { return m_mutex; }
    vt::Terminal& terminal() const { return *m_terminal; }

    // ---- the child process ----
    // On a pty of the terminal's size (cells of the given pixel size). False when no child could be
    // made (or one still runs); lastStartError() says why.
    bool startChild(const QString& exe, const QStringList& args, const QStringList& env, const QString& argv0,
                    const QString& cwd, int cellWidth, int cellHeight);
    QString lastStartError() const { return m_startError; }
    qint64 childPid() const;
    qint64 foregroundGroup() const;     // the pty's foreground process group; 0 without one
    void write(std::string_view bytes); // to the child; before its first start, kept until it starts
    // Input whose bytes take long to make (a paste of megabytes encoded for the child): `make` runs on a
    // worker thread, and what is written after this call waits behind its bytes, so a key typed during
    // the paste still reaches the child after it. GUI thread only, as write().
    // `place`, when given, is one reserveInput() kept for these bytes.
    void writeMade(std::function<std::string()> make, quint64 place = 0);
    // A place in the input for bytes still to come (a paste whose text is being fetched): what is written
    // after this call waits behind it until it is filled (writePlaced, writeMade) or dropped. GUI thread only.
    quint64 reserveInput();
    void writePlaced(quint64 place, std::string bytes);
    void dropInput(quint64 place);
    void resizeChild(int columns, int rows, int pixelWidth, int pixelHeight);
    void feed(std::string_view bytes); // shown as if the child had written it (never held)

    // ---- held output ----
    void holdOutput();
    void releaseOutput();
    bool outputHeld() const;
    void setOutputCap(qsizetype bytes);
    qsizetype outputCap() const;
    void setOutputCapHandler(std::function<void()> handler);

    // ---- observers ----
    int addEscapeObserver(EscapeObserver observer);
    void removeEscapeObserver(int token);
    void setRawOutputTap(RawOutputTap tap);

    // ---- parsing and frame pacing ----
    void setFastIngest(bool on);
    bool fastIngest() const { return m_fastIngest; }
    // The pacer sees every parse as it happens (on the parsing thread); the frame calls come from the
    // GUI thread. Times are nowMs(), a monotonic millisecond clock.
    static int64_t nowMs();
    void setFloodInterval(double seconds);
    double floodInterval() const;
    int64_t frameDelay(bool syncHeld);
    bool frameAnswersInput() const;
    // A frame is being drawn: it takes everything parsed so far (the bytes, returned) and lets the next
    // outputReady() be posted, so that output parsed after this call is announced again.
    size_t frameDrawn();
    // An outputReady() is on its way, or one was handled and its frame is not drawn yet: until then
    // the parsing thread posts no more (one wake-up of the GUI thread per frame at most).
    bool outputPending() const { return m_eventPending.load(); }
    // The bytes parsed since the last call, and the next outputReady() may be posted.
    size_t takeOutput();

signals:
    void outputReady();
    void titleChanged(const QString& title);
    void childExited(std::optional<int> exitCode);
    void bellRang();

private:
    // vt::TerminalEvents: inside Terminal::write(), under m_mutex. They only collect or queue; the
    // collected reports and replies go out after the lock is released.
    void replyToChild(std::string_view bytes) override;
    void escapeReport(const vt::OscReport& report) override;
    void titleReceived(const std::string& title) override;
    void bell() override;

    void onChildOutput(const char* data, size_t size, pid_t group);
    void send(std::string_view bytes, std::string* owned);
    void writeWaiting(); // the waiting input up to the first that is still being made
    void ingest(std::string_view bytes, pid_t group = 0);
    void dispatchReports(std::vector<vt::OscReport>& reports);
    void sendReplies(std::string& replies, pid_t group); // group: the program that asked, 0 for now
    void markDirty(size_t bytes);

    // Guards m_terminal and the held output. Never held while calling out to user code.
    mutable std::mutex m_mutex;
    std::unique_ptr<vt::Terminal> m_terminal;
    std::unique_ptr<vt::PtyChild> m_pty;
    std::vector<vt::OscReport> m_pendingReports;        // filled during a write, under m_mutex
    std::string m_pendingReplies;                       // likewise
    std::string m_held;                                 // kept output, under m_mutex
    size_t m_heldOffset = 0;                            // bytes of m_held already shown by a release
    std::vector<std::pair<size_t, pid_t>> m_heldGroups; // where each program's run of m_held ends, and it
    bool m_holding = false;
    bool m_capReported = false;
    qsizetype m_outputCap = kDefaultOutputCap;
    std::function<void()> m_capHandler;

    std::recursive_mutex m_observerMutex; // observers may add or remove observers from their call
    std::vector<std::pair<int, std::shared_ptr<EscapeObserver>>> m_observers;
    int m_nextObserverToken = 1;
    std::mutex m_tapMutex;
    RawOutputTap m_tap;

    std::atomic<bool> m_eventPending{false};
    std::atomic<bool> m_echoNoticed{false}; // a notice went for output answering input since the last frame
    std::atomic<size_t> m_bytesSinceEvent{0};
    mutable std::mutex m_pacerMutex; // guards m_pacer
    FramePacer m_pacer;
    bool m_fastIngest = true;
    QString m_startError;
    bool m_childStarted = false;
    std::string m_earlyInput; // typed before the first child started
    struct Waiting {
        std::string bytes;
        bool made = true;
        quint64 place = 0; // while reserved and not yet given its bytes
    };
    std::shared_ptr<Waiting> reserved(quint64 place) const;
    std::deque<std::shared_ptr<Waiting>> m_waiting; // input behind one still being made, in order
    quint64 m_places = 0;
};
