// Plays a hostile owner of the X selections against the clipboard reader (X11ClipboardReader) on a real X
// display (run it under Xvfb): the reader looks, and the owner answers with whatever the input says, as
// any client of the display may: properties of any type, format and size put on (or appended to, or
// deleted from) the reader's window, INCR announcements and chunks, lists of targets naming any atoms,
// SelectionNotify and PropertyNotify events sent with any fields, a newer copy or none taken in between.
// Whatever arrives, a look ends at most once, with a text within its bound and an outcome that agrees with
// it, a private copy is never read, and the transfers left to drain stay within their number.
#include "FuzzReaders.h"
#include "platform/X11ClipboardReader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QMap>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

using FuzzReaders::require;

const char* const hintType = "x-kde-passwordManagerHint";

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    unsigned byte() { return m_at < m_size ? m_data[m_at++] : 0u; }
    unsigned word() { return byte() << 8 | byte(); }
    QByteArray bytes(std::size_t count)
    {
        count = std::min(count, m_size - m_at);
        const QByteArray out(reinterpret_cast<const char*>(m_data + m_at), qsizetype(count));
        m_at += count;
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct Server {
    xcb_connection_t* owner = nullptr; // the owner's own connection
    xcb_window_t root = 0;
    xcb_atom_t clipboard = 0;
    QList<xcb_atom_t> atoms; // types, targets and properties an owner may name
};

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    require(reply != nullptr);
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

Server& server()
{
    static Server d = [] {
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "clipboard_events_fuzz";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        Server made;
        made.owner = xcb_connect(nullptr, nullptr);
        require(!xcb_connection_has_error(made.owner));
        made.root = xcb_setup_roots_iterator(xcb_get_setup(made.owner)).data->root;
        made.clipboard = intern(made.owner, "CLIPBOARD");
        for (const char* atom : {"TARGETS", "INCR", "UTF8_STRING", "STRING", "text/plain", "text/plain;charset=utf-8",
                                 "image/png", hintType, "ATOM", "QUORTERM_CLIPBOARD_LOOK", "CLIPBOARD", "PRIMARY"})
            made.atoms << intern(made.owner, atom);
        return made;
    }();
    return d;
}

// What the owner saw of the reader: its latest requests' windows, targets and properties.
struct Request {
    xcb_window_t requestor = 0;
    xcb_atom_t selection = 0;
    xcb_atom_t target = 0;
    xcb_atom_t property = 0;
};

class Owner {
public:
    explicit Owner(Server& d) : m_d(d)
    {
        m_window = xcb_generate_id(d.owner);
        xcb_create_window(d.owner, XCB_COPY_FROM_PARENT, m_window, d.root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    ~Owner()
    {
        for (const xcb_atom_t selection : {m_d.clipboard, xcb_atom_t(XCB_ATOM_PRIMARY)})
            xcb_set_selection_owner(m_d.owner, XCB_NONE, selection, XCB_CURRENT_TIME);
        xcb_destroy_window(m_d.owner, m_window);
        settleOwner();
    }

    void own(bool primary, bool none)
    {
        xcb_set_selection_owner(m_d.owner, none ? XCB_NONE : m_window, primary ? XCB_ATOM_PRIMARY : m_d.clipboard,
                                XCB_CURRENT_TIME);
    }

    // A round trip: the server has handled all of the owner's requests, and its events are read.
    void settleOwner()
    {
        std::free(xcb_get_input_focus_reply(m_d.owner, xcb_get_input_focus(m_d.owner), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_d.owner)) {
            if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
                m_requests << Request{request->requestor, request->selection, request->target, request->property};
                if (m_requests.size() > 4)
                    m_requests.removeFirst();
            }
            std::free(event);
        }
    }

    Request request(unsigned pick) const
    {
        return m_requests.isEmpty() ? Request{} : m_requests[m_requests.size() - 1 - pick % m_requests.size()];
    }

    xcb_atom_t atom(unsigned pick, const Request& r) const
    {
        // Mostly what the reader asked for, sometimes a name it knows, now and then one that names nothing.
        switch (pick % 8) {
        case 0:
        case 1:
        case 2:
            return r.property;
        case 3:
            return r.target;
        case 7:
            return xcb_atom_t(pick * 7919u);
        default:
            return m_d.atoms[qsizetype(pick / 8 % m_d.atoms.size())];
        }
    }

    void put(Input& in, const Request& r, xcb_atom_t type, uint8_t format, const QByteArray& data, bool append)
    {
        if (!r.requestor)
            return;
        const uint32_t unit = format / 8;
        xcb_change_property(m_d.owner, append ? XCB_PROP_MODE_APPEND : XCB_PROP_MODE_REPLACE, r.requestor,
                            atom(in.byte() % 3 ? 0 : in.byte(), r), type, format, uint32_t(data.size()) / unit,
                            data.constData());
    }

    void notify(Input& in, const Request& r, bool refuse)
    {
        if (!r.requestor)
            return;
        xcb_selection_notify_event_t event{};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = XCB_CURRENT_TIME;
        const unsigned how = in.byte();
        event.requestor = how & 1 ? request(in.byte()).requestor : r.requestor;
        event.selection = how & 2 ? xcb_atom_t(XCB_ATOM_PRIMARY) : r.selection;
        event.target = how & 4 ? atom(in.byte(), r) : r.target;
        event.property = refuse ? xcb_atom_t(XCB_NONE) : how & 8 ? atom(in.byte(), r) : r.property;
        xcb_send_event(m_d.owner, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }

    void propertyNotify(Input& in, const Request& r)
    {
        if (!r.requestor)
            return;
        xcb_property_notify_event_t event{};
        event.response_type = XCB_PROPERTY_NOTIFY;
        const unsigned how = in.byte();
        event.window = how & 1 ? request(in.byte()).requestor : r.requestor;
        event.atom = how & 2 ? atom(in.byte(), r) : r.property;
        event.state = how & 4 ? XCB_PROPERTY_DELETE : XCB_PROPERTY_NEW_VALUE;
        event.time = XCB_CURRENT_TIME;
        xcb_send_event(m_d.owner, 0, r.requestor, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }

    void remove(const Request& r)
    {
        if (r.requestor)
            xcb_delete_property(m_d.owner, r.requestor, r.property);
    }

private:
    Server& m_d;
    xcb_window_t m_window = 0;
    QList<Request> m_requests;
};

// Bytes of a property: a run of the input, repeated to reach larger sizes.
QByteArray payload(Input& in, uint8_t format)
{
    const qsizetype length = qsizetype(in.byte());
    QByteArray data = in.bytes(std::size_t(length));
    const unsigned repeat = in.byte();
    if (repeat > 200 && !data.isEmpty())
        data = data.repeated(int(std::min<qsizetype>(64 * 1024 / data.size() + 1, (repeat - 200) * 64)));
    data.truncate(data.size() / (format / 8) * (format / 8));
    return data;
}

uint8_t format(unsigned pick)
{
    static const uint8_t formats[] = {8, 8, 32, 16};
    return formats[pick % 4];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Server& d = server();
    Input in(data, size);

    struct State {
        bool looking = false;
        int looks = 0;
        bool concealedSaid = false;
    } state;
    auto concealed = [&state](const QMap<QString, QByteArray>& contents) {
        state.concealedSaid = contents.value(QLatin1String(hintType)) == "secret";
        return state.concealedSaid;
    };
    std::unique_ptr<X11ClipboardReader> reader;
    auto done = [&state, &reader](const X11ClipboardReader::Look& look) {
        using Outcome = X11ClipboardReader::Look::Outcome;
        require(state.looking); // once per look, and only for the look under way
        state.looking = false;
        ++state.looks;
        require(!reader->reading());
        require(look.outcome == Outcome::text || (look.text.isEmpty() && !look.cut && !look.silent));
        require(look.text.size() <= X11ClipboardReader::textBytes);
        require(!look.silent || look.cut);
        require(look.outcome != Outcome::concealed || state.concealedSaid);
    };
    reader = X11ClipboardReader::open(QString::fromLatin1(hintType), concealed, done);
    require(reader != nullptr);
    Owner owner(d);
    owner.own(false, false);

    int steps = 0;
    while (!in.done() && steps++ < 64) {
        const unsigned op = in.byte();
        const Request r = owner.request(op >> 4);
        switch (op % 12) {
        case 0: // a look at either selection, giving up one under way
            state.looking = true;
            state.concealedSaid = false;
            reader->read(op & 0x10 ? X11ClipboardReader::Selection::primary : X11ClipboardReader::Selection::clipboard);
            break;
        case 1: // a newer copy, or none
            owner.own(op & 0x10, op & 0x20);
            break;
        case 2: { // any property
            const uint8_t f = format(in.byte());
            const xcb_atom_t type = owner.atom(in.byte(), r);
            owner.put(in, r, type, f, payload(in, f), op & 0x10);
            break;
        }
        case 3:
            owner.notify(in, r, op & 0x10);
            break;
        case 4:
            owner.propertyNotify(in, r);
            break;
        case 5:
            owner.remove(r);
            break;
        case 6: { // a list of targets, answered
            QByteArray list;
            const unsigned count = in.byte() % 16;
            for (unsigned i = 0; i < count; ++i) {
                const xcb_atom_t atom = owner.atom(3 + in.byte(), r);
                list.append(reinterpret_cast<const char*>(&atom), 4);
            }
            owner.put(in, r, d.atoms[8], 32, list, false); // ATOM
            owner.notify(in, r, false);
            break;
        }
        case 7: { // a text whole, answered
            const xcb_atom_t type = op & 0x10 ? d.atoms[3] : d.atoms[2];
            owner.put(in, r, type, 8, payload(in, 8), false);
            owner.notify(in, r, false);
            break;
        }
        case 8: { // an increment announced with its size, answered
            const uint32_t announced = uint32_t(in.word()) << (in.byte() % 16);
            owner.put(in, r, d.atoms[1], 32, QByteArray(reinterpret_cast<const char*>(&announced), 4), false);
            owner.notify(in, r, false);
            break;
        }
        case 9: // a chunk of an increment: a new value on the reader's window
            owner.put(in, r, d.atoms[2], 8, payload(in, 8), false);
            break;
        case 10: { // the concealed hint, private or not, answered
            const QByteArray hint = in.byte() % 2 ? QByteArray("secret") : in.bytes(in.byte() % 16);
            owner.put(in, r, d.atoms[7], 8, hint, false);
            owner.notify(in, r, false);
            break;
        }
        default:
            break; // a pause: only the events so far
        }
        // The owner's requests reach the server, the reader handles what it was sent, and its requests
        // reach the owner.
        for (int round = 0; round < 2; ++round) {
            xcb_flush(d.owner);
            owner.settleOwner();
            QCoreApplication::processEvents();
        }
        require(reader->draining() <= X11ClipboardReader::drainedTransfers);
    }
    reader.reset();
    return 0;
}
