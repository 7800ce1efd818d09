// TerminalView: the child's output on its way to the screen (any thread), holding it back, and the
// escape-sequence observers.
#include "ui/term/TerminalView.h"
#include "vt/pty/PtyChild.h"

// ---------------------------------------------------------------------------------------------
// The output path

void TerminalView::onChildOutput(const char* data, size_t size)
{
    {
        // The tap sees each chunk on arrival, before the hold check, so held bytes reach it at
        // once and not again on release.
        std::lock_guard lock(m_tapMutex);
        if (m_tap)
            m_tap(data, size);
    }
    {
        std::unique_lock lock(m_mutex);
        if (m_holding) {
            m_held.append(data, size);
            // Only bytes not yet drained count. With a cap of 100 and 90 waiting, a chunk of 20
            // makes 110 and reports; exactly 100 does not. The bytes are kept either way, and the
            // flag limits this to one report per hold.
            if (!m_capReported && qsizetype(m_held.size() - m_heldOffset) > m_outputCap) {
                m_capReported = true;
                lock.unlock();
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Called through a copy, so the handler may replace itself while it runs.
                        if (auto handler = m_capHandler)
                            handler();
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
    }
    ingest(std::string_view(data, size));
    markDirty(size);
}

void TerminalView::ingest(std::string_view bytes)
{
    std::vector<vt::OscReport> reports;
    std::string replies;
    while (!bytes.empty()) {
        // Slicing bounds how long one write keeps m_mutex from other threads; substr shortens the
        // last slice.
        const std::string_view slice = bytes.substr(0, kMaxParseSlice);
        {
            std::lock_guard lock(m_mutex);
            m_terminal->write(slice);
            // The swap takes what is pending and leaves the emptied locals in its place, which
            // relies on both calls below clearing them. Those calls run without m_mutex, so an
            // observer may use methods that lock it.
            reports.swap(m_pendingReports);
            replies.swap(m_pendingReplies);
        }
        dispatchReports(reports);
        sendReplies(replies);
        bytes.remove_prefix(slice.size());
    }
}

void TerminalView::dispatchReports(std::vector<vt::OscReport>& reports)
{
    if (reports.empty())
        return;
    {
        std::lock_guard lock(m_observerMutex);
        // The copy also shares ownership of each function, so one that removes itself stays alive
        // until it returns.
        const auto observers = m_observers; // an observer may remove itself or others
        for (const vt::OscReport& r : reports)
            for (const auto& [token, fn] : observers) {
                // The live list is checked before each call: an observer removed by an earlier one
                // gets nothing more, and one added meanwhile waits for the next batch.
                bool stillThere = false;
                for (const auto& o : m_observers)
                    stillThere = stillThere || o.first == token;
                if (stillThere)
                    (*fn)(r);
            }
    }
    for (const vt::OscReport& r : reports) {
        // OSC 7 carries the working directory; an empty payload is passed on as no directory.
        if (r.code != 7)
            continue;
        std::optional<QString> dir;
        if (!r.payload.empty())
            dir = QString::fromUtf8(r.payload.data(), qsizetype(r.payload.size()));
        QMetaObject::invokeMethod(
            this, [this, dir] { emit directoryChanged(dir); }, Qt::QueuedConnection);
    }
    reports.clear();
}

void TerminalView::sendReplies(std::string& replies)
{
    if (replies.empty())
        return;
    m_pty->writeReply(replies);
    replies.clear();
}

void TerminalView::markDirty(size_t bytes)
{
    m_bytesSinceEvent.fetch_add(bytes, std::memory_order_relaxed);
    // One queued event at a time: the reader never waits for the painter, and a flood costs the
    // GUI thread one event per frame at most.
    if (!m_eventPending.exchange(true))
        QMetaObject::invokeMethod(this, &TerminalView::onOutputEvent, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Hold and release

void TerminalView::holdOutput()
{
    std::lock_guard lock(m_mutex);
    // Holds do not nest: a second call changes nothing, and one release ends them all.
    if (m_holding)
        return;
    m_holding = true;
    m_capReported = false;
}

void TerminalView::releaseOutput()
{
    // Drained in slices while still "holding", so output that arrives meanwhile queues up behind
    // the kept bytes instead of overtaking them.
    std::vector<vt::OscReport> reports;
    std::string replies;
    size_t shown = 0;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_holding)
                return;
            // Finding the buffer drained and ending the hold share one lock, so a chunk is either
            // appended before this and drained, or goes straight to ingest after it.
            if (m_heldOffset >= m_held.size()) {
                m_held.clear();
                m_heldOffset = 0;
                m_holding = false;
                break;
            }
            // The view points into m_held, which an append may reallocate, so it is used only
            // under this lock.
            const std::string_view slice = std::string_view(m_held).substr(m_heldOffset, kMaxParseSlice);
            m_terminal->write(slice);
            m_heldOffset += slice.size();
            shown += slice.size();
            reports.swap(m_pendingReports);
            replies.swap(m_pendingReplies);
        }
        dispatchReports(reports);
        sendReplies(replies);
    }
    markDirty(shown);
}

bool TerminalView::outputHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_holding;
}

void TerminalView::setOutputCap(qsizetype bytes)
{
    std::lock_guard lock(m_mutex);
    // A negative cap becomes 0, which reports at the first held byte. Bytes already held are
    // measured against a new cap only when more output arrives.
    m_outputCap = std::max<qsizetype>(0, bytes);
}

qsizetype TerminalView::outputCap() const
{
    std::lock_guard lock(m_mutex);
    return m_outputCap;
}

void TerminalView::setOutputCapHandler(std::function<void()> handler)
{
    m_capHandler = std::move(handler);
}

void TerminalView::setWillSendUserInput(std::function<void()> hook)
{
    m_willSend = std::move(hook);
}

// ---------------------------------------------------------------------------------------------
// Observers

int TerminalView::addEscapeObserver(EscapeObserver observer)
{
    std::lock_guard lock(m_observerMutex);
    // Tokens count up and are not reused after a removal, so a stale one cannot remove a later
    // observer.
    const int token = m_nextObserverToken++;
    m_observers.emplace_back(token, std::make_shared<EscapeObserver>(std::move(observer)));
    return token;
}

void TerminalView::removeEscapeObserver(int token)
{
    std::lock_guard lock(m_observerMutex);
    std::erase_if(m_observers, [token](const auto& o) { return o.first == token; });
}

void TerminalView::setRawOutputTap(RawOutputTap tap)
{
    std::lock_guard lock(m_tapMutex);
    // An empty tap turns tapping off.
    m_tap = std::move(tap);
}
