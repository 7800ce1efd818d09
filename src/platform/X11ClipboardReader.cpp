#include "platform/X11ClipboardReader.h"

#include "platform/XcbReplies.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Type names read from a TARGETS answer at most; owners offer a dozen.
constexpr uint32_t maxTargets = 256;
constexpr uint32_t hintBytes = 256;

using XcbReplies::Freed;
using XcbReplies::intern;

QByteArray displayName();

} // namespace

class X11ClipboardReader::Worker : public QObject {
public:
    using Ended = std::function<void(quint64 look, const Look& result)>;

    Worker(xcb_connection_t* connection, QString hintType, Concealed concealed, Ended done,
           std::atomic<int>& drainingCount);
    ~Worker() override;
    bool setUp();
    void read(Selection selection, quint64 look, bool concealable);
    void giveUp(quint64 look);

private:
    enum class Step { idle, targets, hint, text, incremental };

    // A look that waits for a reading's end.
    struct Looker {
        quint64 look = 0; // as the reader numbered it
        bool concealable = true;
    };
    // One reading under way, on a requestor window of its own: the answers of each are told apart by it.
    // Looks at the same owner's copy made while it is under way join it rather than ask again: an owner
    // such as xclip serves one transfer in increments at a time and drops the requests that come meanwhile.
    struct Reading {
        quint64 id = 0;
        QList<Looker> lookers;
        bool concealed = false; // the content is private: its text goes to no concealable looker
        unsigned int window = 0;
        unsigned int selection = 0;
        unsigned int owner = 0; // of the selection when the look began
        bool replaced = false;  // a newer copy replaced what the look reads
        bool ownerGone = false; // the owner's window went: a later owner may be given its id
        Step step = Step::idle;
        QStringList offered;
        ClipboardTransfer::Text text{limits.textBytes};
        unsigned int textTarget = 0;
        bool latin1 = false;
        qint64 started = 0;
        std::unique_ptr<QTimer> deadline;
    };

    // Whether every look of `r` would rather have nothing than a private text.
    static bool onlyConcealable(const Reading& r)
    {
        return std::all_of(r.lookers.begin(), r.lookers.end(), [](const Looker& l) { return l.concealable; });
    }
    void pump();
    void handle(const void* event); // an xcb_generic_event_t
    Reading* readingOf(unsigned int window);
    void timedOut(quint64 id);
    void ask(Reading& r, unsigned int target, Step step);
    void readTargets(Reading& r);
    void readHint(Reading& r);
    void readTextUnless(Reading& r, const QMap<QString, QByteArray>& contents);
    void readText(Reading& r);
    void readChunk(Reading& r);
    void drain(const Reading& r);
    void drainChunk(unsigned int window);
    void sweepDrained();
    unsigned int ownerOf(unsigned int selection) const;
    // Of `selection`, those whose owner is no longer `owner`: a newer copy replaced what they carry.
    void dropDrained(unsigned int selection, unsigned int owner);
    // Why the owner's answer carried nothing.
    Look::Outcome refusal(const Reading& r) const;
    void heard(Reading& r); // the owner answered: it has another time limit for the next answer
    // Tells the end of `r` and forgets it: `r` is gone when this returns.
    void finish(Reading& r, Look look);
    // Forgets `r` without telling its end: `r` is gone when this returns.
    void endLook(Reading& r);
    // Tells the reader's side how many transfers are drained.
    void counted() { m_drainingCount.store(int(m_draining.size())); }

    xcb_connection_t* m_connection;
    QString m_hintType;
    Concealed m_concealed;
    Ended m_done;
    std::atomic<int>& m_drainingCount;
    QSocketNotifier* m_notifier = nullptr;
    // Children, so that they move to the worker's thread with it.
    QTimer m_drainSweep{this};
    QTimer m_resume{this}; // the rest of the server's events, after the reader's other work
    QElapsedTimer m_clock;
    bool m_pumping = false;
    bool m_broken = false;

    unsigned int m_root = 0;
    unsigned int m_clipboard = 0;
    unsigned int m_primary = 0;
    unsigned int m_targets = 0;
    unsigned int m_incr = 0;
    unsigned int m_property = 0;
    unsigned int m_hint = 0;
    std::vector<std::unique_ptr<Reading>> m_readings; // the looks under way, oldest first
    quint64 m_readingIds = 0;
    struct Drained {
        unsigned int window;
        unsigned int selection;
        unsigned int owner;
        ClipboardTransfer::Drain drain;
    };
    QList<Drained> m_draining;
};

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::open(QString hintType, Concealed concealed, Done done,
                                                             QObject* parent)
{
    xcb_connection_t* connection = openDisplay();
    if (!connection)
        return nullptr;
    std::unique_ptr<X11ClipboardReader> reader(new X11ClipboardReader(std::move(done), parent));
    X11ClipboardReader* self = reader.get();
    auto worker = std::make_unique<Worker>(
        connection, std::move(hintType), std::move(concealed),
        [self](quint64 look, const Look& result) {
            QMetaObject::invokeMethod(
                self, [self, look, result] { self->heard(look, result); }, Qt::QueuedConnection);
        },
        reader->m_drainingCount);
    if (!worker->setUp())
        return nullptr;
    reader->m_worker = worker.release();
    reader->m_worker->moveToThread(&reader->m_thread);
    connect(&reader->m_thread, &QThread::finished, reader->m_worker, &QObject::deleteLater);
    reader->m_thread.setObjectName(QStringLiteral("quorterm-clipboard"));
    reader->m_thread.start();
    return reader;
}

xcb_connection_t* X11ClipboardReader::openDisplay()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const QByteArray name = displayName();
    xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (connection && xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return connection;
}

X11ClipboardReader::X11ClipboardReader(Done done, QObject* parent) : QObject(parent), m_done(std::move(done)) {}

X11ClipboardReader::~X11ClipboardReader()
{
    // The worker goes with its thread, between two of its slices.
    m_thread.quit();
    m_thread.wait();
}

quint64 X11ClipboardReader::look(Selection selection, Done done, bool concealable)
{
    const quint64 look = ++m_look;
    m_looks.emplace(look, std::move(done));
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, selection, look, concealable] { worker->read(selection, look, concealable); },
        Qt::QueuedConnection);
    return look;
}

void X11ClipboardReader::giveUp(quint64 look)
{
    if (!m_looks.remove(look))
        return;
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, look] { worker->giveUp(look); }, Qt::QueuedConnection);
}

void X11ClipboardReader::read(Selection selection)
{
    giveUp(m_current);
    m_current = look(selection, m_done);
}

void X11ClipboardReader::giveUp()
{
    giveUp(m_current);
}

void X11ClipboardReader::heard(quint64 look, const Look& result)
{
    const auto it = m_looks.find(look);
    if (it == m_looks.end())
        return; // given up
    const Done done = std::move(it.value());
    m_looks.erase(it);
    if (done)
        done(result);
}

X11ClipboardReader::Worker::Worker(xcb_connection_t* connection, QString hintType, Concealed concealed, Ended done,
                                   std::atomic<int>& drainingCount)
    : m_connection(connection), m_hintType(std::move(hintType)), m_concealed(std::move(concealed)),
      m_done(std::move(done)), m_drainingCount(drainingCount)
{
    m_clock.start();
    m_drainSweep.setInterval(timeLimitMs / 4);
    connect(&m_drainSweep, &QTimer::timeout, this, &Worker::sweepDrained);
    m_resume.setSingleShot(true);
    m_resume.setInterval(0);
    connect(&m_resume, &QTimer::timeout, this, &Worker::pump);
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        // Told by Qt's own connection; the owner is asked again, as the news may be of the owner a look
        // already reads.
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            const xcb_atom_t selection = mode == QClipboard::Clipboard   ? m_clipboard
                                         : mode == QClipboard::Selection ? m_primary
                                                                         : xcb_atom_t(XCB_ATOM_NONE);
            if (!selection || m_broken)
                return;
            const xcb_window_t owner = ownerOf(selection);
            for (const auto& r : m_readings)
                r->replaced = r->replaced || (r->selection == selection && owner != r->owner);
            dropDrained(selection, owner);
            m_resume.start(); // events the owner's answer brought along wait in the queue, unannounced
        });
    }
}

X11ClipboardReader::Worker::~Worker()
{
    m_readings.clear();
    delete m_notifier;
    m_notifier = nullptr;
    xcb_disconnect(m_connection);
}

bool X11ClipboardReader::Worker::setUp()
{
    if (xcb_connection_has_error(m_connection))
        return false;
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return false;
    m_root = screens.data->root;
    m_clipboard = intern(m_connection, "CLIPBOARD");
    m_primary = XCB_ATOM_PRIMARY;
    m_targets = intern(m_connection, "TARGETS");
    m_incr = intern(m_connection, "INCR");
    m_property = intern(m_connection, "QUORTERM_CLIPBOARD_LOOK");
    m_hint = m_concealed ? intern(m_connection, m_hintType.toUtf8().constData()) : xcb_atom_t(XCB_ATOM_NONE);
    if (!m_clipboard || !m_targets || !m_incr || !m_property || (m_concealed && !m_hint))
        return false;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Worker::pump);
    return true;
}

void X11ClipboardReader::Worker::read(Selection selection, quint64 look, bool concealable)
{
    if (m_broken || xcb_connection_has_error(m_connection)) {
        m_broken = true;
        QTimer::singleShot(0, this, [this, look] { m_done(look, {}); });
        return;
    }
    const unsigned int selectionAtom = selection == Selection::primary ? m_primary : m_clipboard;
    const unsigned int owner = ownerOf(selectionAtom);
    // The owner's answer came after every event sent before it: a window gone by then is known now.
    pump();
    const Looker looker{look, concealable && bool(m_concealed)};
    for (const auto& under : m_readings) {
        if (under->selection == selectionAtom && under->owner == owner && owner != XCB_NONE && !under->replaced &&
            !under->ownerGone && under->step != Step::idle) {
            under->lookers << looker;
            return;
        }
    }
    auto reading = std::make_unique<Reading>();
    Reading& r = *reading;
    r.id = ++m_readingIds;
    r.lookers << looker;
    r.selection = selectionAtom;
    r.owner = owner;
    if (owner != XCB_NONE) {
        // Told when the owner's window goes, so that no later look joins a reading nobody will answer.
        const uint32_t watch = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, owner, XCB_CW_EVENT_MASK, &watch);
    }
    r.window = xcb_generate_id(m_connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, r.window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    r.started = m_clock.elapsed();
    r.deadline = std::make_unique<QTimer>(this);
    r.deadline->setSingleShot(true);
    connect(r.deadline.get(), &QTimer::timeout, this, [this, id = r.id] { timedOut(id); });
    r.deadline->start(timeLimitMs);
    m_readings.push_back(std::move(reading));
    ask(r, m_targets, Step::targets);
}

void X11ClipboardReader::Worker::giveUp(quint64 look)
{
    for (const auto& r : m_readings) {
        const qsizetype before = r->lookers.size();
        r->lookers.removeIf([look](const Looker& l) { return l.look == look; });
        if (r->lookers.size() == before)
            continue;
        if (r->lookers.isEmpty())
            endLook(*r);
        return;
    }
}

X11ClipboardReader::Worker::Reading* X11ClipboardReader::Worker::readingOf(unsigned int window)
{
    for (const auto& r : m_readings) {
        if (r->window == window)
            return r.get();
    }
    return nullptr;
}

void X11ClipboardReader::Worker::timedOut(quint64 id)
{
    const auto it = std::find_if(m_readings.begin(), m_readings.end(),
                                 [id](const std::unique_ptr<Reading>& r) { return r->id == id; });
    if (it == m_readings.end())
        return;
    Reading& r = **it;
    // An owner that quit before it had answered leaves the selection to no one: it was not silent.
    if (r.owner != XCB_NONE && ownerOf(r.selection) == XCB_NONE) {
        finish(r, {Look::Outcome::ownerGone, {}, false, false, {}});
        return;
    }
    // An incremental transfer that stalled still gives what came. Before the look's own time is up the
    // owner fell silent; at that time it was still sending a copy too long to read in it.
    if (r.step == Step::incremental && !r.text.isEmpty()) {
        const bool silent = m_clock.elapsed() - r.started < lookLimitMs;
        finish(r, {Look::Outcome::text, r.text.decoded(r.latin1), true, silent, {}});
    } else {
        finish(r, {Look::Outcome::timedOut, {}, false, false, {}});
    }
}

void X11ClipboardReader::Worker::ask(Reading& r, unsigned int target, Step step)
{
    r.step = step;
    xcb_convert_selection(m_connection, r.window, r.selection, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    // The events may end `r`.
    pump();
}

// Everything the server sent so far, also what a reply wait put in the queue without waking the notifier;
// an owner that keeps sending gets a slice at a time, and the window's other work runs in between.
void X11ClipboardReader::Worker::pump()
{
    if (m_pumping)
        return;
    m_pumping = true;
    QElapsedTimer slice;
    slice.start();
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
        if (slice.elapsed() >= sliceMs) {
            m_resume.start();
            break;
        }
    }
    m_pumping = false;
    if (xcb_connection_has_error(m_connection) && !m_broken) {
        m_broken = true;
        m_notifier->setEnabled(false);
        while (!m_readings.empty())
            finish(*m_readings.front(), {});
    }
}

void X11ClipboardReader::Worker::handle(const void* generic)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(generic);
    switch (event->response_type & 0x7F) {
    case XCB_SELECTION_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        Reading* r = readingOf(notify->requestor);
        if (!r || notify->selection != r->selection)
            return;
        heard(*r);
        const bool refused = notify->property == XCB_ATOM_NONE;
        switch (r->step) {
        case Step::targets:
            if (refused)
                finish(*r, {refusal(*r), {}, false, false, {}});
            else
                readTargets(*r);
            break;
        case Step::hint:
            readHint(*r);
            break;
        case Step::text:
            if (refused)
                finish(*r, {refusal(*r), {}, false, false, {}});
            else
                readText(*r);
            break;
        case Step::idle:
        case Step::incremental:
            break;
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        for (const auto& r : m_readings)
            if (r->owner == destroyed->window)
                r->ownerGone = true;
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->atom != m_property || change->state != XCB_PROPERTY_NEW_VALUE)
            break;
        Reading* r = readingOf(change->window);
        if (r && r->step == Step::incremental) {
            heard(*r);
            readChunk(*r);
        } else if (!r) {
            drainChunk(change->window);
        }
        break;
    }
    default:
        break; // errors (an owner's window gone) and events of no interest
    }
}

void X11ClipboardReader::Worker::readTargets(Reading& r)
{
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 1, r.window, m_property, XCB_ATOM_ANY, 0, maxTargets), nullptr)};
    if (!reply || reply->format != 32) {
        finish(r, {});
        return;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.reply));
    const int count = xcb_get_property_value_length(reply.reply) / 4;
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (int i = 0; i < count; ++i)
        cookies << xcb_get_atom_name(m_connection, atoms[i]);
    QList<xcb_atom_t> named;
    for (int i = 0; i < count; ++i) {
        const Freed<xcb_get_atom_name_reply_t> name{xcb_get_atom_name_reply(m_connection, cookies[i], nullptr)};
        if (!name)
            continue;
        r.offered << QString::fromUtf8(xcb_get_atom_name_name(name.reply), xcb_get_atom_name_name_length(name.reply));
        named << atoms[i];
    }
    if (const auto target = ClipboardTransfer::textTarget(r.offered)) {
        r.textTarget = named[target->index];
        r.latin1 = target->latin1;
    }
    // Checked whoever looks: a concealable look may still join the reading.
    if (!m_concealed) {
        readTextUnless(r, {});
        return;
    }
    if (r.offered.contains(m_hintType)) {
        ask(r, m_hint, Step::hint);
        return;
    }
    QMap<QString, QByteArray> contents;
    for (const QString& type : r.offered)
        contents.insert(type, {});
    readTextUnless(r, contents);
}

void X11ClipboardReader::Worker::readHint(Reading& r)
{
    QByteArray hint;
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 1, r.window, m_property, XCB_ATOM_ANY, 0, hintBytes / 4),
        nullptr)};
    if (reply && reply->type != m_incr)
        hint = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                          xcb_get_property_value_length(reply.reply));
    QMap<QString, QByteArray> contents;
    for (const QString& type : r.offered)
        contents.insert(type, type == m_hintType ? hint : QByteArray());
    readTextUnless(r, contents);
}

// Contents marked private are never read; anything else is, when a text type is offered.
void X11ClipboardReader::Worker::readTextUnless(Reading& r, const QMap<QString, QByteArray>& contents)
{
    r.concealed = m_concealed && m_concealed(contents);
    if (r.concealed && onlyConcealable(r)) {
        finish(r, {Look::Outcome::concealed, {}, false, false, {}});
        return;
    }
    if (!r.textTarget) {
        finish(r, {Look::Outcome::notText, {}, false, false, {}});
        return;
    }
    ask(r, r.textTarget, Step::text);
}

void X11ClipboardReader::Worker::readText(Reading& r)
{
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, r.window, m_property, XCB_ATOM_ANY, 0, uint32_t(r.text.wanted() / 4)),
        nullptr)};
    if (!reply) {
        finish(r, {});
        return;
    }
    if (reply->type == m_incr) {
        // The owner sends large texts in chunks, each after we delete the one before.
        r.step = Step::incremental;
        xcb_delete_property(m_connection, r.window, m_property);
        xcb_flush(m_connection);
        return;
    }
    r.text.whole(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                 xcb_get_property_value_length(reply.reply), reply->bytes_after);
    xcb_delete_property(m_connection, r.window, m_property);
    finish(r, {Look::Outcome::text, r.text.decoded(r.latin1), r.text.cut(), false, {}});
}

void X11ClipboardReader::Worker::readChunk(Reading& r)
{
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, r.window, m_property, XCB_ATOM_ANY, 0, uint32_t((r.text.wanted() + 3) / 4)),
        nullptr)};
    if (!reply) {
        finish(r, {});
        return;
    }
    xcb_delete_property(m_connection, r.window, m_property);
    xcb_flush(m_connection);
    using Then = ClipboardTransfer::Text::Then;
    switch (r.text.chunk(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                         xcb_get_property_value_length(reply.reply), reply->bytes_after)) {
    case Then::more:
        break;
    case Then::ended:
        r.step = Step::idle; // over: nothing left to take to its end
        finish(r, {Look::Outcome::text, r.text.decoded(r.latin1), r.text.cut(), false, {}});
        break;
    case Then::enough: // the look ends now and the rest of the transfer is deleted unread
        finish(r, {Look::Outcome::text, r.text.decoded(r.latin1), true, false, {}});
        break;
    }
}

// The owner of a transfer this reader no longer reads waits for each chunk to be deleted: it is, until the
// empty one, until the drain's bounds, or until the owner falls silent for an answer's time limit.
void X11ClipboardReader::Worker::drain(const Reading& r)
{
    while (m_draining.size() >= drainedTransfers)
        xcb_destroy_window(m_connection, m_draining.takeFirst().window);
    m_draining << Drained{r.window, r.selection, r.owner, ClipboardTransfer::Drain(m_clock.elapsed())};
    counted();
    xcb_flush(m_connection);
    if (!m_drainSweep.isActive())
        m_drainSweep.start();
}

void X11ClipboardReader::Worker::drainChunk(unsigned int window)
{
    const auto it =
        std::find_if(m_draining.begin(), m_draining.end(), [window](const Drained& d) { return d.window == window; });
    if (it == m_draining.end())
        return;
    // Only the chunk's size is asked: its bytes are never read.
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_property, XCB_ATOM_ANY, 0, 0), nullptr)};
    xcb_delete_property(m_connection, window, m_property);
    if (!reply || !it->drain.chunk(reply->bytes_after, m_clock.elapsed(), limits)) {
        xcb_destroy_window(m_connection, window);
        m_draining.erase(it);
        counted();
    }
    xcb_flush(m_connection);
}

void X11ClipboardReader::Worker::sweepDrained()
{
    const qint64 now = m_clock.elapsed();
    for (qsizetype i = m_draining.size() - 1; i >= 0; --i) {
        if (m_draining[i].drain.expired(now, limits)) {
            xcb_destroy_window(m_connection, m_draining[i].window);
            m_draining.removeAt(i);
        }
    }
    counted();
    xcb_flush(m_connection);
    if (m_draining.isEmpty())
        m_drainSweep.stop();
}

unsigned int X11ClipboardReader::Worker::ownerOf(unsigned int selection) const
{
    const Freed<xcb_get_selection_owner_reply_t> reply{
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr)};
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
}

void X11ClipboardReader::Worker::dropDrained(unsigned int selection, unsigned int owner)
{
    for (qsizetype i = m_draining.size() - 1; i >= 0; --i) {
        if (m_draining[i].selection == selection && m_draining[i].owner != owner) {
            xcb_destroy_window(m_connection, m_draining[i].window);
            m_draining.removeAt(i);
        }
    }
    counted();
    xcb_flush(m_connection);
}

void X11ClipboardReader::Worker::endLook(Reading& r)
{
    // The look may end in its own deadline's signal.
    r.deadline->stop();
    r.deadline.release()->deleteLater();
    if (r.step == Step::incremental && !r.replaced) {
        drain(r);
    } else {
        // Answers still on their way go to a window that is gone, and are told apart by it.
        xcb_destroy_window(m_connection, r.window);
        xcb_flush(m_connection);
    }
    const auto it = std::find_if(m_readings.begin(), m_readings.end(),
                                 [&r](const std::unique_ptr<Reading>& own) { return own.get() == &r; });
    if (it != m_readings.end())
        m_readings.erase(it);
}

X11ClipboardReader::Look::Outcome X11ClipboardReader::Worker::refusal(const Reading& r) const
{
    if (ownerOf(r.selection) != XCB_NONE)
        return Look::Outcome::refused;
    return r.owner == XCB_NONE ? Look::Outcome::empty : Look::Outcome::ownerGone;
}

void X11ClipboardReader::Worker::heard(Reading& r)
{
    if (r.step == Step::idle)
        return;
    const qint64 now = m_clock.elapsed();
    r.deadline->start(int(std::max<qint64>(0, ClipboardTransfer::deadline(r.started, now, limits) - now)));
}

void X11ClipboardReader::Worker::finish(Reading& r, Look look)
{
    if (look.outcome == Look::Outcome::text && !look.cut)
        look.utf8 = r.latin1 ? look.text.toUtf8() : r.text.bytes();
    const QList<Looker> lookers = r.lookers;
    const bool concealed = r.concealed;
    endLook(r);
    for (const Looker& l : lookers)
        m_done(l.look, concealed && l.concealable ? Look{Look::Outcome::concealed, {}, false, false, {}} : look);
}

// Xlib's macros (None, Bool, Status...) collide with Qt's names, so its header comes last.
#include <X11/Xlib.h>

namespace {

// The display Qt's own connection went to (its -display argument, else $DISPLAY).
QByteArray displayName()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    return display ? QByteArray(DisplayString(display)) : QByteArray();
}

} // namespace
