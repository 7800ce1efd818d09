/*
 * Carries bytes both ways between a child on a pseudo-terminal and the terminal model. Child
 * output passes the raw tap, then is either kept while output is held or parsed in slices under
 * m_mutex; the reports and replies that parsing raises are gathered there and delivered once the
 * lock is dropped. Input goes to the pty at once unless an earlier piece is still being made, and
 * then queues behind it. After an outputReady notice, takeOutput or frameDrawn must run, or later
 * output posts no ordinary notice.
 */
#include "ui/term/TerminalPump.h"

#include "core/base/Run.h"
#include "vt/pty/PtyChild.h"

#include <chrono>
#include <termios.h>
#include <unistd.h>

namespace {

std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> out;
    out.reserve(size_t(list.size()));
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace

TerminalPump::TerminalPump(QObject* parent)
    : QObject(parent), m_terminal(std::make_unique<vt::Terminal>(80, 24)), m_pty(std::make_unique<vt::PtyChild>())
{
    m_terminal->setEvents(this);

    m_pty->onOutput = [this](const char* data, size_t size, pid_t group) { onChildOutput(data, size, group); };
    // Posted rather than emitted here, so listeners run on this object's thread, and a pump
    // destroyed first drops the call.
    m_pty->onExit = [this](std::optional<int> code) {
        QMetaObject::invokeMethod(
            this, [this, code] { emit childExited(code); }, Qt::QueuedConnection);
    };
}

void TerminalPump::replyToChild(std::string_view bytes)
{
    // Only gathered here: ingest and releaseOutput swap the text out under m_mutex and write it to
    // the pty after unlocking.
    m_pendingReplies.append(bytes);
}

void TerminalPump::escapeReport(const vt::OscReport& report)
{
    m_pendingReports.push_back(report);
}

void TerminalPump::titleReceived(const std::string& title)
{
    QMetaObject::invokeMethod(
        this, [this, t = QString::fromStdString(title)] { emit titleChanged(t); }, Qt::QueuedConnection);
}

void TerminalPump::bell()
{
    QMetaObject::invokeMethod(
        this, [this] { emit bellRang(); }, Qt::QueuedConnection);
}

TerminalPump::~TerminalPump()
{
    // Both pty callbacks capture this, so the pty goes first, while the model, mutexes and buffers
    // they use still exist.
    m_pty->close();
    m_pty.reset();
}

// ---------------------------------------------------------------------------------------------
// The child process

bool TerminalPump::startChild(const QString& exe, const QStringList& args, const QStringList& env, const QString& argv0,
                              const QString& cwd, int cellWidth, int cellHeight)
{
    int cols, rowCount;
    {
        // Covers the size read alone, because parsing the new child's first output needs the same
        // mutex.
        std::lock_guard lock(m_mutex);
        cols = m_terminal->columns();
        rowCount = m_terminal->rows();
    }
    const bool ok = m_pty->start(exe.toStdString(), toStd(args), toStd(env), argv0.toStdString(), cwd.toStdString(),
                                 cols, rowCount);
    m_startError = ok ? QString() : QString::fromStdString(m_pty->lastError());
    if (ok) {
        // The start call took only the grid; this adds pixels, so 80 columns of 9 px cells report
        // a width of 720.
        m_pty->resize(cols, rowCount, cols * cellWidth, rowCount * cellHeight);
        // Set only on success: after a failed start, early input stays buffered for the next
        // attempt.
        m_childStarted = true;
        if (!m_earlyInput.empty())
            m_pty->write(m_earlyInput);
        m_earlyInput.clear();
        m_earlyInput.shrink_to_fit();
    }
    return ok;
}

qint64 TerminalPump::childPid() const
{
    return m_pty->pid();
}

qint64 TerminalPump::foregroundGroup() const
{
    const int fd = m_pty->masterFd();
    // A missing descriptor and a failing tcgetpgrp both give -1, which the caller sees as 0.
    const pid_t group = fd < 0 ? -1 : ::tcgetpgrp(fd);
    return group > 0 ? group : 0;
}

void TerminalPump::write(std::string_view bytes)
{
    // Once anything waits, finished bytes must wait too: keys typed while a paste is being made
    // would otherwise reach the child before it.
    if (!m_waiting.empty())
        m_waiting.push_back(std::make_shared<Waiting>(Waiting{std::string(bytes), true}));
    else
        send(bytes, nullptr);
}

void TerminalPump::writeMade(std::function<std::string()> make, quint64 place)
{
    std::shared_ptr<Waiting> waiting = place ? reserved(place) : std::make_shared<Waiting>(Waiting{{}, false, 0});
    // The place was already filled or dropped, so make is never run.
    if (!waiting)
        return;
    if (!place)
        m_waiting.push_back(waiting);
    // Gives up the number while keeping the position, so a later writePlaced or dropInput for this
    // place cannot replace what make returns.
    waiting->place = 0;
    Run::offMain<std::string>(this, std::move(make), [this, waiting](std::string bytes) {
        waiting->bytes = std::move(bytes);
        waiting->made = true;
        writeWaiting();
    });
}

quint64 TerminalPump::reserveInput()
{
    // Holds back all input queued after it until the place is filled through writeMade or
    // writePlaced, or given up with dropInput; a forgotten place blocks typing for good.
    m_waiting.push_back(std::make_shared<Waiting>(Waiting{{}, false, ++m_places}));
    return m_places;
}

void TerminalPump::writePlaced(quint64 place, std::string bytes)
{
    if (const std::shared_ptr<Waiting> waiting = reserved(place)) {
        waiting->bytes = std::move(bytes);
        waiting->made = true;
        waiting->place = 0;
        writeWaiting();
    }
}

void TerminalPump::dropInput(quint64 place)
{
    // Empty bytes count as made, so writeWaiting removes the entry, sends nothing and goes on to
    // those behind it.
    writePlaced(place, {});
}

std::shared_ptr<TerminalPump::Waiting> TerminalPump::reserved(quint64 place) const
{
    // Entries without a reservation carry place 0, so a search for 0 must match none of them.
    for (const std::shared_ptr<Waiting>& waiting : m_waiting)
        if (place && waiting->place == place)
            return waiting;
    return nullptr;
}

void TerminalPump::writeWaiting()
{
    // Stops at the first unfinished entry, even when later ones are ready: with A unfinished and B
    // made, B leaves only after A.
    while (!m_waiting.empty() && m_waiting.front()->made) {
        const std::shared_ptr<Waiting> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        if (!next->bytes.empty())
            send(next->bytes, &next->bytes);
    }
}

// `owned`, when given, holds `bytes` and is handed on rather than copied.
void TerminalPump::send(std::string_view bytes, std::string* owned)
{
    {
        std::lock_guard lock(m_pacerMutex);
        m_pacer.noteInput(nowMs());
    }
    // A piece that would pass kEarlyInputCap is dropped whole, never cut, so no partial escape
    // sequence is kept; a shorter one after it may still fit.
    if (!m_childStarted) {
        // The window takes keys before the shell has started; they wait for it rather than vanish.
        if (m_earlyInput.size() + bytes.size() <= kEarlyInputCap)
            m_earlyInput.append(bytes);
        return;
    }
    if (owned)
        m_pty->writeOwned(std::move(*owned));
    else
        m_pty->write(bytes);
}

void TerminalPump::resizeChild(int columns, int rows, int pixelWidth, int pixelHeight)
{
    m_pty->resize(columns, rows, pixelWidth, pixelHeight);
}

void TerminalPump::feed(std::string_view bytes)
{
    // Skips the tap and the hold, so text fed during a hold is parsed ahead of the kept output.
    ingest(bytes);
    markDirty(bytes.size());
}

void TerminalPump::setFastIngest(bool on)
{
    m_fastIngest = on;
    std::lock_guard lock(m_mutex);
    m_terminal->setFastPaths(on);
}

size_t TerminalPump::takeOutput()
{
    // Cleared before the count is taken: output landing in between raises the flag again and posts
    // its own notice. In the reverse order its bytes could be left without one.
    m_eventPending = false;
    return m_bytesSinceEvent.exchange(0);
}

int64_t TerminalPump::nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalPump::setFloodInterval(double seconds)
{
    std::lock_guard lock(m_pacerMutex);
    m_pacer.setFloodInterval(seconds);
}

double TerminalPump::floodInterval() const
{
    std::lock_guard lock(m_pacerMutex);
    return m_pacer.floodInterval();
}

int64_t TerminalPump::frameDelay(bool syncHeld)
{
    std::lock_guard lock(m_pacerMutex);
    return m_pacer.delayForFrame(nowMs(), syncHeld);
}

bool TerminalPump::frameAnswersInput() const
{
    std::lock_guard lock(m_pacerMutex);
    return m_pacer.answersInput(nowMs());
}

size_t TerminalPump::frameDrawn()
{
    // Before the frame copies the screen: whatever is parsed from here on gets a notice of its own.
    const size_t bytes = takeOutput();
    m_echoNoticed = false;
    std::lock_guard lock(m_pacerMutex);
    m_pacer.frameDrawn(nowMs());
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// The output path

void TerminalPump::onChildOutput(const char* data, size_t size, pid_t group)
{
    {
        // Runs before the hold check, so the tap sees held output as it arrives, not when it is
        // released.
        std::lock_guard lock(m_tapMutex);
        if (m_tap)
            m_tap(data, size);
    }
    {
        std::unique_lock lock(m_mutex);
        if (m_holding) {
            m_held.append(data, size);
            // Each entry is an end offset in m_held and its group: 100 and 50 bytes from group 7,
            // then 30 from group 9, give (150, 7) and (180, 9).
            if (m_heldGroups.empty() || m_heldGroups.back().second != group)
                m_heldGroups.emplace_back(m_held.size(), group);
            else
                m_heldGroups.back().first = m_held.size();
            // Counts only bytes not yet drained, and reports once per hold. The cap discards
            // nothing; output goes on being kept.
            if (!m_capReported && qsizetype(m_held.size() - m_heldOffset) > m_outputCap) {
                m_capReported = true;
                lock.unlock();
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Called through a copy, so a handler may replace itself while it runs.
                        if (auto handler = m_capHandler)
                            handler();
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
    }
    ingest(std::string_view(data, size), group);
    markDirty(size);
}

void TerminalPump::ingest(std::string_view bytes, pid_t group)
{
    std::vector<vt::OscReport> reports;
    std::string replies;
    while (!bytes.empty()) {
        // The mutex is free between slices, so a painter or a resize waits for one slice at most,
        // not for the whole burst.
        const std::string_view slice = bytes.substr(0, kMaxParseSlice);
        {
            std::lock_guard lock(m_mutex);
            m_terminal->write(slice);
            reports.swap(m_pendingReports);
            replies.swap(m_pendingReplies);
        }
        dispatchReports(reports);
        sendReplies(replies, group);
        bytes.remove_prefix(slice.size());
    }
}

void TerminalPump::dispatchReports(std::vector<vt::OscReport>& reports)
{
    if (reports.empty())
        return;
    {
        std::lock_guard lock(m_observerMutex);
        const auto observers = m_observers; // an observer may remove itself or others
        for (const vt::OscReport& r : reports)
            for (const auto& [token, fn] : observers) {
                // The copied list keeps each function alive during its call; this check skips one
                // that an earlier call in the same batch removed.
                bool stillThere = false;
                for (const auto& o : m_observers)
                    stillThere = stillThere || o.first == token;
                if (stillThere)
                    (*fn)(r);
            }
    }
    reports.clear();
}

void TerminalPump::sendReplies(std::string& replies, pid_t group)
{
    if (replies.empty())
        return;
    m_pty->writeReply(replies, group);
    // The next swap puts this string back as m_pendingReplies, so anything left in it would be
    // sent twice.
    replies.clear();
}

void TerminalPump::markDirty(size_t bytes)
{
    // Added before the notice flag is raised, so whoever handles the notice finds these bytes
    // counted.
    m_bytesSinceEvent.fetch_add(bytes, std::memory_order_relaxed);
    bool answers = false;
    {
        std::lock_guard lock(m_pacerMutex);
        const int64_t now = nowMs();
        m_pacer.noteOutput(bytes, now);
        answers = m_pacer.answersInput(now);
    }
    // One notice per frame: the reader never waits for the painter, and a flood costs the GUI
    // thread one wake-up per frame at most. The first output that answers typed input gets a notice
    // even when one is pending: the frame it joins may be waiting for its display-rate slot.
    const bool first = !m_eventPending.exchange(true);
    // Tested in this order so that a flood without typing does not use up the extra notice;
    // frameDrawn makes it available again.
    const bool echo = answers && !m_echoNoticed.exchange(true);
    if (first || echo)
        QMetaObject::invokeMethod(
            this, [this] { emit outputReady(); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Hold and release

void TerminalPump::holdOutput()
{
    std::lock_guard lock(m_mutex);
    if (m_holding)
        return;
    m_holding = true;
    m_capReported = false;
}

void TerminalPump::releaseOutput()
{
    // Drained in slices while still "holding", so output that arrives meanwhile queues up behind
    // the kept bytes instead of overtaking them.
    std::vector<vt::OscReport> reports;
    std::string replies;
    size_t shown = 0;
    for (;;) {
        pid_t group = 0;
        {
            std::lock_guard lock(m_mutex);
            if (!m_holding)
                return;
            // Emptiness is checked and the hold ended under one lock, so no output can be appended
            // in between and left behind.
            if (m_heldOffset >= m_held.size()) {
                m_held.clear();
                m_heldOffset = 0;
                m_heldGroups.clear();
                m_holding = false;
                break;
            }
            // A slice never spans two programs' output: its replies are for the one that wrote it.
            while (!m_heldGroups.empty() && m_heldGroups.front().first <= m_heldOffset)
                m_heldGroups.erase(m_heldGroups.begin());
            size_t end = m_held.size();
            if (!m_heldGroups.empty()) {
                // With entries (150, 7) and (180, 9) and offset 100, the slice ends by 150; at
                // offset 150 the first entry is dropped and group 9 follows.
                end = m_heldGroups.front().first;
                group = m_heldGroups.front().second;
            }
            const std::string_view slice =
                std::string_view(m_held).substr(m_heldOffset, std::min(kMaxParseSlice, end - m_heldOffset));
            m_terminal->write(slice);
            // Moving an offset avoids shifting the rest of the buffer for each slice; the storage
            // is cleared once everything is drained.
            m_heldOffset += slice.size();
            shown += slice.size();
            reports.swap(m_pendingReports);
            replies.swap(m_pendingReplies);
        }
        dispatchReports(reports);
        sendReplies(replies, group);
    }
    markDirty(shown);
}

bool TerminalPump::outputHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_holding;
}

void TerminalPump::setOutputCap(qsizetype bytes)
{
    std::lock_guard lock(m_mutex);
    // A negative cap becomes 0, which reports at the first held byte.
    m_outputCap = std::max<qsizetype>(0, bytes);
}

qsizetype TerminalPump::outputCap() const
{
    std::lock_guard lock(m_mutex);
    return m_outputCap;
}

void TerminalPump::setOutputCapHandler(std::function<void()> handler)
{
    // Set without a lock, so call it on this object's thread, where the posted cap notice reads
    // it.
    m_capHandler = std::move(handler);
}

// ---------------------------------------------------------------------------------------------
// Observers

int TerminalPump::addEscapeObserver(EscapeObserver observer)
{
    std::lock_guard lock(m_observerMutex);
    const int token = m_nextObserverToken++;
    m_observers.emplace_back(token, std::make_shared<EscapeObserver>(std::move(observer)));
    return token;
}

void TerminalPump::removeEscapeObserver(int token)
{
    // Dispatch holds this mutex too, so removal from another thread returns only after the running
    // batch has finished with the observer.
    std::lock_guard lock(m_observerMutex);
    std::erase_if(m_observers, [token](const auto& o) { return o.first == token; });
}

void TerminalPump::setRawOutputTap(RawOutputTap tap)
{
    // The tap is called under this mutex, so once this returns the old tap is no longer running on
    // another thread.
    std::lock_guard lock(m_tapMutex);
    m_tap = std::move(tap);
}
