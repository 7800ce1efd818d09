#include "platform/X11ClipboardReader.h"

#include "platform/XcbReplies.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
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
    void read(Selection selection, quint64 look);
    void giveUp() { endLook(); }

private:
    enum class Step { idle, targets, hint, text, incremental };

    bool reading() const { return m_step != Step::idle; }
    void pump();
    void handle(const void* event); // an xcb_generic_event_t
    void ask(unsigned int target, Step step);
    void readTargets();
    void readHint();
    void readTextUnless(const QMap<QString, QByteArray>& contents);
    void readText();
    void readChunk();
    void drain(unsigned int window);
    void drainChunk(unsigned int window);
    void sweepDrained();
    unsigned int ownerOf(unsigned int selection) const;
    // Of `selection`, those whose owner is no longer `owner`: a newer copy replaced what they carry.
    void dropDrained(unsigned int selection, unsigned int owner);
    void heard(); // the owner answered: it has another time limit for the next answer
    void finish(Look look);
    void endLook();
    // Tells the reader's side how many transfers are drained.
    void counted() { m_drainingCount.store(int(m_draining.size())); }

    xcb_connection_t* m_connection;
    QString m_hintType;
    Concealed m_concealed;
    Ended m_done;
    std::atomic<int>& m_drainingCount;
    quint64 m_look = 0; // the look under way, as the reader numbered it
    QSocketNotifier* m_notifier = nullptr;
    // Children, so that they move to the worker's thread with it.
    QTimer m_deadline{this};
    QTimer m_drainSweep{this};
    QTimer m_resume{this}; // the rest of the server's events, after the reader's other work
    QElapsedTimer m_clock;
    qint64 m_lookStarted = 0;
    bool m_pumping = false;
    bool m_broken = false;

    unsigned int m_root = 0;
    unsigned int m_window = 0; // the requestor window of the look under way: a fresh one for each look
    unsigned int m_clipboard = 0;
    unsigned int m_primary = 0;
    unsigned int m_selection = 0; // of the look under way
    unsigned int m_owner = 0;     // of the selection when the look began
    bool m_replaced = false;      // a newer copy replaced what the look under way reads
    unsigned int m_targets = 0;
    unsigned int m_incr = 0;
    unsigned int m_property = 0;
    unsigned int m_hint = 0;
    unsigned int m_textTarget = 0;
    bool m_latin1 = false;
    Step m_step = Step::idle;
    QStringList m_offered;
    ClipboardTransfer::Text m_text{limits.textBytes};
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

void X11ClipboardReader::read(Selection selection)
{
    const quint64 look = ++m_look;
    m_reading = true;
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, selection, look] { worker->read(selection, look); }, Qt::QueuedConnection);
}

void X11ClipboardReader::giveUp()
{
    if (!m_reading)
        return;
    ++m_look;
    m_reading = false;
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->giveUp(); }, Qt::QueuedConnection);
}

void X11ClipboardReader::heard(quint64 look, const Look& result)
{
    if (look != m_look)
        return; // a newer look gave it up
    m_reading = false;
    m_done(result);
}

X11ClipboardReader::Worker::Worker(xcb_connection_t* connection, QString hintType, Concealed concealed, Ended done,
                                   std::atomic<int>& drainingCount)
    : m_connection(connection), m_hintType(std::move(hintType)), m_concealed(std::move(concealed)),
      m_done(std::move(done)), m_drainingCount(drainingCount)
{
    m_clock.start();
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // An incremental transfer that stalled still gives what came. Before the look's own time is up the
        // owner fell silent; at that time it was still sending a copy too long to read in it.
        if (m_step == Step::incremental && !m_text.isEmpty()) {
            const bool silent = m_clock.elapsed() - m_lookStarted < lookLimitMs;
            finish({Look::Outcome::text, m_text.decoded(m_latin1), true, silent, {}});
        } else {
            finish({Look::Outcome::timedOut, {}, false, false, {}});
        }
    });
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
            m_replaced = m_replaced || (reading() && selection == m_selection && owner != m_owner);
            dropDrained(selection, owner);
            m_resume.start(); // events the owner's answer brought along wait in the queue, unannounced
        });
    }
}

X11ClipboardReader::Worker::~Worker()
{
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

void X11ClipboardReader::Worker::read(Selection selection, quint64 look)
{
    endLook();
    m_look = look;
    if (m_broken || xcb_connection_has_error(m_connection)) {
        m_broken = true;
        QTimer::singleShot(0, this, [this] { finish({}); });
        return;
    }
    m_selection = selection == Selection::primary ? m_primary : m_clipboard;
    m_owner = ownerOf(m_selection);
    m_replaced = false;
    m_offered.clear();
    m_text = ClipboardTransfer::Text(limits.textBytes);
    m_textTarget = 0;
    m_latin1 = false;
    m_window = xcb_generate_id(m_connection);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    m_lookStarted = m_clock.elapsed();
    m_deadline.start(timeLimitMs);
    ask(m_targets, Step::targets);
}

void X11ClipboardReader::Worker::ask(unsigned int target, Step step)
{
    m_step = step;
    xcb_convert_selection(m_connection, m_window, m_selection, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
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
        if (reading())
            finish({});
    }
}

void X11ClipboardReader::Worker::handle(const void* generic)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(generic);
    switch (event->response_type & 0x7F) {
    case XCB_SELECTION_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != m_window || notify->selection != m_selection)
            return;
        heard();
        const bool refused = notify->property == XCB_ATOM_NONE;
        switch (m_step) {
        case Step::targets:
            if (refused)
                finish({});
            else
                readTargets();
            break;
        case Step::hint:
            readHint();
            break;
        case Step::text:
            if (refused)
                finish({});
            else
                readText();
            break;
        case Step::idle:
        case Step::incremental:
            break;
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->atom != m_property || change->state != XCB_PROPERTY_NEW_VALUE)
            break;
        if (m_step == Step::incremental && change->window == m_window) {
            heard();
            readChunk();
        } else {
            drainChunk(change->window);
        }
        break;
    }
    default:
        break; // errors (an owner's window gone) and events of no interest
    }
}

void X11ClipboardReader::Worker::readTargets()
{
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 1, m_window, m_property, XCB_ATOM_ANY, 0, maxTargets), nullptr)};
    if (!reply || reply->format != 32) {
        finish({});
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
        m_offered << QString::fromUtf8(xcb_get_atom_name_name(name.reply), xcb_get_atom_name_name_length(name.reply));
        named << atoms[i];
    }
    if (const auto target = ClipboardTransfer::textTarget(m_offered)) {
        m_textTarget = named[target->index];
        m_latin1 = target->latin1;
    }
    if (!m_concealed) {
        readTextUnless({});
        return;
    }
    if (m_offered.contains(m_hintType)) {
        ask(m_hint, Step::hint);
        return;
    }
    QMap<QString, QByteArray> contents;
    for (const QString& type : m_offered)
        contents.insert(type, {});
    readTextUnless(contents);
}

void X11ClipboardReader::Worker::readHint()
{
    QByteArray hint;
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 1, m_window, m_property, XCB_ATOM_ANY, 0, hintBytes / 4),
        nullptr)};
    if (reply && reply->type != m_incr)
        hint = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                          xcb_get_property_value_length(reply.reply));
    QMap<QString, QByteArray> contents;
    for (const QString& type : m_offered)
        contents.insert(type, type == m_hintType ? hint : QByteArray());
    readTextUnless(contents);
}

// Contents marked private are never read; anything else is, when a text type is offered.
void X11ClipboardReader::Worker::readTextUnless(const QMap<QString, QByteArray>& contents)
{
    if (m_concealed && m_concealed(contents)) {
        finish({Look::Outcome::concealed, {}, false, false, {}});
        return;
    }
    if (!m_textTarget) {
        finish({});
        return;
    }
    ask(m_textTarget, Step::text);
}

void X11ClipboardReader::Worker::readText()
{
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, m_property, XCB_ATOM_ANY, 0, uint32_t(m_text.wanted() / 4)),
        nullptr)};
    if (!reply) {
        finish({});
        return;
    }
    if (reply->type == m_incr) {
        // The owner sends large texts in chunks, each after we delete the one before.
        m_step = Step::incremental;
        xcb_delete_property(m_connection, m_window, m_property);
        xcb_flush(m_connection);
        return;
    }
    m_text.whole(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                 xcb_get_property_value_length(reply.reply), reply->bytes_after);
    xcb_delete_property(m_connection, m_window, m_property);
    finish({Look::Outcome::text, m_text.decoded(m_latin1), m_text.cut(), false, {}});
}

void X11ClipboardReader::Worker::readChunk()
{
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, m_property, XCB_ATOM_ANY, 0, uint32_t((m_text.wanted() + 3) / 4)),
        nullptr)};
    if (!reply) {
        finish({});
        return;
    }
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_flush(m_connection);
    using Then = ClipboardTransfer::Text::Then;
    switch (m_text.chunk(static_cast<const char*>(xcb_get_property_value(reply.reply)),
                         xcb_get_property_value_length(reply.reply), reply->bytes_after)) {
    case Then::more:
        break;
    case Then::ended:
        m_step = Step::idle; // over: nothing left to take to its end
        finish({Look::Outcome::text, m_text.decoded(m_latin1), m_text.cut(), false, {}});
        break;
    case Then::enough: // the look ends now and the rest of the transfer is deleted unread
        finish({Look::Outcome::text, m_text.decoded(m_latin1), true, false, {}});
        break;
    }
}

// The owner of a transfer this reader no longer reads waits for each chunk to be deleted: it is, until the
// empty one, until the drain's bounds, or until the owner falls silent for an answer's time limit.
void X11ClipboardReader::Worker::drain(unsigned int window)
{
    while (m_draining.size() >= drainedTransfers)
        xcb_destroy_window(m_connection, m_draining.takeFirst().window);
    m_draining << Drained{window, m_selection, m_owner, ClipboardTransfer::Drain(m_clock.elapsed())};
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

void X11ClipboardReader::Worker::endLook()
{
    m_deadline.stop();
    const bool transferOpen = m_step == Step::incremental;
    m_step = Step::idle;
    m_text = ClipboardTransfer::Text(limits.textBytes); // up to `textBytes`, already handed over
    if (m_window) {
        if (transferOpen && !m_replaced) {
            drain(m_window);
        } else {
            // Answers still on their way go to a window that is gone, and are told apart by it.
            xcb_destroy_window(m_connection, m_window);
            xcb_flush(m_connection);
        }
        m_window = 0;
    }
}

void X11ClipboardReader::Worker::heard()
{
    if (m_step == Step::idle)
        return;
    const qint64 now = m_clock.elapsed();
    m_deadline.start(int(std::max<qint64>(0, ClipboardTransfer::deadline(m_lookStarted, now, limits) - now)));
}

void X11ClipboardReader::Worker::finish(Look look)
{
    if (look.outcome == Look::Outcome::text && !look.cut)
        look.utf8 = m_latin1 ? look.text.toUtf8() : m_text.bytes();
    endLook();
    m_done(m_look, look);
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
