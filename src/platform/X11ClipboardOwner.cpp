#include "platform/X11ClipboardOwner.h"

#include "platform/X11ClipboardReader.h"
#include "platform/XcbReplies.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <xcb/xcb.h>

using XcbReplies::Freed;
using XcbReplies::intern;

class X11ClipboardOwner::Worker : public QObject {
public:
    Worker(xcb_connection_t* connection, std::atomic<int>& underWay, std::atomic<quint64>& increments)
        : m_connection(connection), m_underWay(underWay), m_increments(increments)
    {
        m_clock.start();
    }
    ~Worker() override
    {
        delete m_notifier;
        m_notifier = nullptr;
        xcb_disconnect(m_connection);
    }
    bool setUp();
    // From the window's thread: the text is held before the clipboard is taken, so the first request
    // already finds it. Returns the offer's number, for take().
    quint64 hold(const QString& text);
    // On the owner's thread: takes the clipboard for the offer numbered `offer`.
    void take(quint64 offer);
    std::optional<QString> held();

private:
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        QByteArray data;
        qsizetype sent;
        qint64 heard;
        uint32_t since; // the first request made for it: a later error about its window may concern it
    };

    void pump();
    void request(const xcb_selection_request_event_t& request);
    void deleted(const xcb_property_notify_event_t& change);
    void cleared();
    void sweep();
    // The reader's window is gone (destroyed, or unknown to a request made for the transfer).
    void windowGone(xcb_window_t window, std::optional<uint32_t> failed = std::nullopt);
    // Ends the transfer at `index`; while its window lives and has no other transfer, its events are let go.
    void drop(qsizetype index, bool windowLives);
    // The text in the form `target` asks for; false when it is not one of the offered types.
    bool data(xcb_atom_t target, QByteArray& out);

    xcb_connection_t* m_connection;
    std::atomic<int>& m_underWay;
    std::atomic<quint64>& m_increments;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_sweep{this};
    QElapsedTimer m_clock;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0;
    xcb_atom_t m_targets = 0;
    xcb_atom_t m_incr = 0;
    xcb_atom_t m_utf8 = 0;
    xcb_atom_t m_plainUtf8 = 0;

    QMutex m_mutex; // guards the offered text, set from the window's thread
    QString m_offered;
    bool m_holding = false; // m_offered is on the clipboard
    quint64 m_offers = 0;
    quint64 m_taken = 0; // the offer the clipboard was taken for last; the owner's thread's own

    quint64 m_encodedOffer = 0; // of the bytes below
    QByteArray m_encoded;
    QByteArray m_latin1;
    QList<Transfer> m_transfers;
};

std::unique_ptr<X11ClipboardOwner> X11ClipboardOwner::open(QObject* parent)
{
    xcb_connection_t* connection = X11ClipboardReader::openDisplay();
    if (!connection)
        return nullptr;
    std::unique_ptr<X11ClipboardOwner> owner(new X11ClipboardOwner(parent));
    auto worker = std::make_unique<Worker>(connection, owner->m_underWay, owner->m_increments);
    if (!worker->setUp())
        return nullptr;
    owner->m_worker = worker.release();
    owner->m_worker->moveToThread(&owner->m_thread);
    connect(&owner->m_thread, &QThread::finished, owner->m_worker, &QObject::deleteLater);
    owner->m_thread.setObjectName(QStringLiteral("quorterm-clipboard-owner"));
    owner->m_thread.start();
    return owner;
}

X11ClipboardOwner::X11ClipboardOwner(QObject* parent) : QObject(parent) {}

X11ClipboardOwner::~X11ClipboardOwner()
{
    m_thread.quit();
    m_thread.wait();
}

void X11ClipboardOwner::offer(const QString& text)
{
    const quint64 offer = m_worker->hold(text);
    // Waited for: a read made right after the copy (Qt's, another program's) asks the server for the owner,
    // which must already be this one.
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> done = taken->get_future();
    Worker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, offer, taken] {
            worker->take(offer);
            taken->set_value();
        },
        Qt::QueuedConnection);
    done.wait_for(std::chrono::milliseconds(takeWaitMs));
}

std::optional<QString> X11ClipboardOwner::held() const
{
    return m_worker->held();
}

bool X11ClipboardOwner::Worker::setUp()
{
    if (xcb_connection_has_error(m_connection))
        return false;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    if (!screens.rem)
        return false;
    m_clipboard = intern(m_connection, "CLIPBOARD");
    m_targets = intern(m_connection, "TARGETS");
    m_incr = intern(m_connection, "INCR");
    m_utf8 = intern(m_connection, "UTF8_STRING");
    m_plainUtf8 = intern(m_connection, "text/plain;charset=utf-8");
    if (!m_clipboard || !m_targets || !m_incr || !m_utf8 || !m_plainUtf8)
        return false;
    m_window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(m_connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Worker::pump);
    m_sweep.setInterval(stalledMs / 4);
    connect(&m_sweep, &QTimer::timeout, this, &Worker::sweep);
    return true;
}

quint64 X11ClipboardOwner::Worker::hold(const QString& text)
{
    const QMutexLocker lock(&m_mutex);
    m_offered = text;
    m_holding = true;
    return ++m_offers;
}

void X11ClipboardOwner::Worker::take(quint64 offer)
{
    // A newer offer is taken after this one; taking it twice would only repeat the change notice.
    {
        const QMutexLocker lock(&m_mutex);
        if (offer != m_offers)
            return;
    }
    // The server's time: Qt hears of the new owner with that time and takes it for its own next copy, so
    // a copy Qt makes after this one (a text field's) is not refused as older.
    xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
    // A round trip: once it returns the server has made this window the owner.
    const Freed<xcb_get_selection_owner_reply_t> owner{
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr)};
    m_taken = offer;
}

std::optional<QString> X11ClipboardOwner::Worker::held()
{
    const QMutexLocker lock(&m_mutex);
    return m_holding ? std::optional(m_offered) : std::nullopt;
}

void X11ClipboardOwner::Worker::pump()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        switch (event->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST:
            request(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
            break;
        case XCB_PROPERTY_NOTIFY:
            deleted(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
            break;
        case XCB_SELECTION_CLEAR:
            cleared();
            break;
        case XCB_DESTROY_NOTIFY:
            windowGone(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        case 0: {
            // A reader's window that was gone before the requests made for its transfer reached the server.
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            if (error->error_code == XCB_WINDOW)
                windowGone(reinterpret_cast<const xcb_window_error_t*>(event)->bad_value, error->full_sequence);
            break;
        }
        default:
            break; // events of no interest
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection))
        m_notifier->setEnabled(false);
}

bool X11ClipboardOwner::Worker::data(xcb_atom_t target, QByteArray& out)
{
    if (target != m_utf8 && target != m_plainUtf8 && target != XCB_ATOM_STRING)
        return false;
    {
        const QMutexLocker lock(&m_mutex);
        if (m_encodedOffer != m_offers) {
            m_encodedOffer = m_offers;
            m_encoded = m_offered.toUtf8();
            m_latin1 = target == XCB_ATOM_STRING ? m_offered.toLatin1() : QByteArray();
        } else if (target == XCB_ATOM_STRING && m_latin1.isEmpty()) {
            m_latin1 = m_offered.toLatin1();
        }
    }
    out = target == XCB_ATOM_STRING ? m_latin1 : m_encoded;
    return true;
}

void X11ClipboardOwner::Worker::request(const xcb_selection_request_event_t& request)
{
    // An obsolete reader names no property: the target is the property then.
    xcb_atom_t property = request.property ? request.property : request.target;
    QByteArray bytes;
    if (request.selection != m_clipboard || request.owner != m_window) {
        property = XCB_ATOM_NONE;
    } else if (request.target == m_targets) {
        const xcb_atom_t offered[] = {m_targets, m_utf8, m_plainUtf8, XCB_ATOM_STRING};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 4,
                            offered);
    } else if (!data(request.target, bytes)) {
        property = XCB_ATOM_NONE;
    } else if (bytes.size() <= chunkBytes) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            uint32_t(bytes.size()), bytes.constData());
    } else {
        // A newer request for the same window and property replaces an older transfer: the server hands a
        // gone reader's window to the next program that connects, which may well ask with the same property.
        for (qsizetype i = m_transfers.size() - 1; i >= 0; --i) {
            if (m_transfers[i].requestor == request.requestor && m_transfers[i].property == property)
                m_transfers.removeAt(i);
        }
        sweep();
        if (m_transfers.size() >= transfers) {
            // Refused at once: a reader left waiting would wait until it gave up.
            property = XCB_ATOM_NONE;
        } else {
            // In increments: each follows once the reader has deleted the one before, until its window goes.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            const xcb_void_cookie_t selected =
                xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
            const auto size = uint32_t(std::min<qsizetype>(bytes.size(), UINT32_MAX));
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_incr, 32, 1, &size);
            m_transfers << Transfer{request.requestor, property,         request.target, bytes, 0,
                                    m_clock.elapsed(), selected.sequence};
            if (!m_sweep.isActive())
                m_sweep.start();
        }
        m_underWay = int(m_transfers.size());
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    xcb_flush(m_connection);
}

void X11ClipboardOwner::Worker::deleted(const xcb_property_notify_event_t& change)
{
    if (change.state != XCB_PROPERTY_DELETE)
        return;
    for (qsizetype i = 0; i < m_transfers.size(); ++i) {
        Transfer& t = m_transfers[i];
        if (t.requestor != change.window || t.property != change.atom)
            continue;
        const qsizetype size = std::min(chunkBytes, t.data.size() - t.sent);
        // The empty increment ends the transfer.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(size),
                            t.data.constData() + t.sent);
        xcb_flush(m_connection);
        t.sent += size;
        t.heard = m_clock.elapsed();
        if (size > 0)
            ++m_increments;
        else
            drop(i, true);
        return;
    }
}

// Another program took the clipboard, unless the window took it back meanwhile.
void X11ClipboardOwner::Worker::cleared()
{
    quint64 offers = 0;
    {
        const QMutexLocker lock(&m_mutex);
        offers = m_offers;
    }
    const Freed<xcb_get_selection_owner_reply_t> owner{
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr)};
    if (owner && owner->owner == m_window)
        return;
    const QMutexLocker lock(&m_mutex);
    if (m_offers != offers || m_taken != m_offers)
        return; // offered again meanwhile: that offer takes the clipboard anew
    m_offered.clear();
    m_holding = false;
    m_encoded.clear();
    m_latin1.clear();
    m_encodedOffer = ++m_offers;
}

void X11ClipboardOwner::Worker::sweep()
{
    const qint64 now = m_clock.elapsed();
    for (qsizetype i = m_transfers.size() - 1; i >= 0; --i) {
        if (now - m_transfers[i].heard >= stalledMs)
            drop(i, true);
    }
    if (m_transfers.isEmpty())
        m_sweep.stop();
}

void X11ClipboardOwner::Worker::windowGone(xcb_window_t window, std::optional<uint32_t> failed)
{
    for (qsizetype i = m_transfers.size() - 1; i >= 0; --i) {
        const Transfer& t = m_transfers[i];
        // A transfer begun after the failed request is a newer reader's, which got the same window.
        if (t.requestor == window && (!failed || int32_t(*failed - t.since) >= 0))
            drop(i, false);
    }
}

void X11ClipboardOwner::Worker::drop(qsizetype index, bool windowLives)
{
    const xcb_window_t window = m_transfers[index].requestor;
    m_transfers.removeAt(index);
    m_underWay = int(m_transfers.size());
    if (!windowLives || std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                                    [window](const Transfer& t) { return t.requestor == window; }))
        return;
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &none);
    xcb_flush(m_connection);
}
