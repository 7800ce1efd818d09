// The clipboard history on the test display's real clipboard.
#include "ui/system/ClipboardWidget.h"

#include "../theme/Screenshot.h"
#include "core/system/Clipboard.h"
#include "core/system/ClipboardWatcher.h"
#include "core/system/PasteboardPrivacy.h"
#include "core/theme/ThemeCatalog.h"
#include "platform/X11ClipboardOwner.h"
#include "platform/X11ClipboardReader.h"
#include "support/TestLoop.h"
#include "ui/term/TerminalView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace {
// On the Xvfb display this process has to itself (tests/support/TestMain.cpp): an X clipboard has one owner.
[[maybe_unused]] auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestLoop::AppEnvironment<QApplication>);

CyberTheme theme()
{
    return ThemeCatalog::originals().front();
}

WidgetContext context(bool active)
{
    WidgetContext c;
    c.widgetsActive = active;
    return c;
}

QClipboard& clipboard()
{
    return *QGuiApplication::clipboard();
}

// Copies and waits until the watcher has read the change.
void copyAndWait(ClipboardWatcher& watcher, QMimeData* data)
{
    const quint64 before = watcher.changeCount();
    clipboard().setMimeData(data);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking(); }));
}

void copyText(ClipboardWatcher& watcher, const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    copyAndWait(watcher, data);
}

// Another client of the display that takes the clipboard and never reads a request, as a program that
// copies and then hangs.
class MuteOwner {
public:
    MuteOwner() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 9, "CLIPBOARD"), nullptr);
        xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
        m_window = window;
        m_selection = atom->atom;
        m_owns = stillOwns();
        std::free(atom);
    }
    ~MuteOwner() { xcb_disconnect(m_connection); }
    MuteOwner(const MuteOwner&) = delete;
    MuteOwner& operator=(const MuteOwner&) = delete;
    bool owns() const { return m_owns; }
    bool stillOwns() const
    {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
        const bool owns = owner && owner->owner == m_window;
        std::free(owner);
        return owns;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = 0;
    bool m_owns = false;
};

// Another client that takes the clipboard and answers as its script says: the text whole or in
// increments (each chunk written once the one before is deleted, then the empty one), each answer after
// `delay`, announcing any size, or falling silent after some chunks. It offers UTF8_STRING only.
struct OwnerScript {
    QByteArray text;
    std::chrono::milliseconds delay{0};
    qsizetype chunk = 0;      // 0: the text whole
    qsizetype announced = -1; // the size an incremental transfer announces; -1: the text's
    int silentAfter = -1;     // chunks written before the owner stops answering; -1: never
    bool mute = false;        // reads no request at all
    bool endless = false;     // an incremental transfer that starts over at its end, never empty
};

class ScriptedOwner {
public:
    explicit ScriptedOwner(OwnerScript script)
        : m_connection(xcb_connect(nullptr, nullptr)), m_script(std::move(script))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr);
        m_owns = owner && owner->owner == m_window;
        std::free(owner);
        m_thread = std::thread([this] { serve(); });
    }
    ScriptedOwner(QByteArray text, std::chrono::milliseconds delay) : ScriptedOwner(OwnerScript{std::move(text), delay})
    {
    }
    ~ScriptedOwner()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }
    ScriptedOwner(const ScriptedOwner&) = delete;
    ScriptedOwner& operator=(const ScriptedOwner&) = delete;
    bool owns() const { return m_owns; }
    int answered() const { return m_answered; }
    // The reader took an incremental transfer to its end: it deleted the empty chunk.
    bool completed() const { return m_completed; }
    int chunks() const { return m_chunks; }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    void serve()
    {
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!m_stop) {
            ::poll(&fd, 1, 20);
            if (m_script.mute) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const int type = event->response_type & 0x7F;
                if (type == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
                else if (type == XCB_PROPERTY_NOTIFY)
                    deleted(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
                std::free(event);
            }
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        std::this_thread::sleep_for(m_script.delay);
        xcb_atom_t property = request.property;
        if (request.target == m_targets) {
            const xcb_atom_t offered[] = {m_targets, m_utf8};
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2,
                                offered);
        } else if (request.target == m_utf8 && m_script.chunk == 0) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_utf8, 8,
                                uint32_t(m_script.text.size()), m_script.text.constData());
        } else if (request.target == m_utf8) {
            // Chunks follow as the requestor deletes the property.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &events);
            const uint32_t size = uint32_t(m_script.announced >= 0 ? m_script.announced : m_script.text.size());
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, m_incr, 32, 1, &size);
            m_requestor = request.requestor;
            m_property = property;
            m_offset = 0;
            m_chunks = 0;
            m_ended = false;
        } else {
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
        ++m_answered;
    }

    void deleted(const xcb_property_notify_event_t& change)
    {
        if (change.window != m_requestor || change.atom != m_property || change.state != XCB_PROPERTY_DELETE)
            return;
        if (m_ended) {
            m_completed = true;
            m_requestor = 0;
            return;
        }
        if (m_script.silentAfter >= 0 && m_chunks >= m_script.silentAfter)
            return;
        std::this_thread::sleep_for(m_script.delay);
        if (m_script.endless && m_offset >= m_script.text.size())
            m_offset = 0;
        const qsizetype size = std::min(m_script.chunk, m_script.text.size() - m_offset);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_requestor, m_property, m_utf8, 8, uint32_t(size),
                            m_script.text.constData() + m_offset);
        xcb_flush(m_connection);
        m_offset += size;
        ++m_chunks;
        m_ended = size == 0;
    }

    xcb_connection_t* m_connection;
    OwnerScript m_script;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = 0;
    xcb_atom_t m_targets = 0;
    xcb_atom_t m_utf8 = 0;
    xcb_atom_t m_incr = 0;
    xcb_window_t m_requestor = 0;
    xcb_atom_t m_property = 0;
    qsizetype m_offset = 0;
    std::atomic<int> m_chunks{0};
    bool m_ended = false;
    bool m_owns = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_answered{0};
    std::atomic<bool> m_completed{false};
    std::thread m_thread;
};

// Lines of text `bytes` long, each numbered, so a piece lost or repeated anywhere shows.
QByteArray numberedLines(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 32);
    for (int line = 0; text.size() < bytes; ++line)
        text += "line " + QByteArray::number(line) + " of a large copy, read back whole\n";
    text.truncate(bytes);
    return text;
}

// Counts the turns of the event loop, as the window's own timers and repaints would see them.
class LoopBeat {
public:
    LoopBeat()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_turns; });
        m_timer.start();
    }
    int turns() const { return m_turns; }

private:
    QTimer m_timer;
    int m_turns = 0;
};

} // namespace

TEST(ClipboardWatcher, KeepsNewestFirstWithoutRepeatsUpToFifteen)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    copyText(watcher, QStringLiteral("a"));
    copyText(watcher, QStringLiteral("b"));
    copyText(watcher, QStringLiteral("a"));
    EXPECT_EQ(watcher.items(), (QStringList{"a", "b"}));

    for (int i = 1; i <= 16; ++i)
        copyText(watcher, QStringLiteral("item %1").arg(i));
    ASSERT_EQ(watcher.items().size(), ClipboardWatcher::limit);
    EXPECT_EQ(watcher.items().front(), QStringLiteral("item 16"));
    EXPECT_EQ(watcher.items().back(), QStringLiteral("item 2"));
}

TEST(ClipboardWatcher, IgnoresConcealedImagesEmptyTextAndWhatWasThereBefore)
{
    auto* before = new QMimeData;
    before->setText(QStringLiteral("already there"));
    clipboard().setMimeData(before);
    TestLoop::flush();
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    EXPECT_TRUE(watcher.items().isEmpty());

    auto* concealed = new QMimeData;
    concealed->setText(QStringLiteral("hunter2-password"));
    concealed->setData(PasteboardPrivacy::concealedHintType, PasteboardPrivacy::concealedHintValue);
    copyAndWait(watcher, concealed);

    auto* image = new QMimeData;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    image->setImageData(picture);
    copyAndWait(watcher, image);

    copyText(watcher, QString());
    EXPECT_TRUE(watcher.items().isEmpty());

    copyText(watcher, QStringLiteral("plain"));
    EXPECT_EQ(watcher.items(), QStringList{"plain"});
}

// The owner is another program: one that never answers must not hold the window, and what is copied
// after it is recorded, every copy of it.
TEST(ClipboardWatcher, AnOwnerThatNeverAnswersHoldsNothing)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    const quint64 before = watcher.changeCount();
    MuteOwner owner;
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));

    LoopBeat beat;
    EXPECT_TRUE(watcher.looking());
    const int turnsBefore = beat.turns();
    // The loop keeps turning while the owner is asked, until the look gives up.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return beat.turns() >= turnsBefore + 10; }));
    EXPECT_TRUE(watcher.looking());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking(); }));
    EXPECT_TRUE(watcher.items().isEmpty());
}

// Each answer comes within the time limit but the look as a whole takes longer: the text is still read.
TEST(ClipboardWatcher, AnOwnerThatAnswersSlowlyIsStillRead)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    const quint64 before = watcher.changeCount();
    const auto delay = std::chrono::milliseconds(X11ClipboardReader::timeLimitMs * 3 / 5);
    ScriptedOwner owner("copied by a slow owner", delay);
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking(); }));
    EXPECT_EQ(owner.answered(), 2); // the offered types, then the text: longer together than one limit
    EXPECT_EQ(watcher.items(), QStringList{QStringLiteral("copied by a slow owner")});
}

TEST(ClipboardWatcher, NoCopyIsLostWhileAnOwnerHangs)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    const quint64 before = watcher.changeCount();
    MuteOwner owner;
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
    ASSERT_TRUE(watcher.looking());

    // Each copy gives up the look still waiting on the silent owner.
    QStringList copied;
    for (int i = 1; i <= ClipboardWatcher::limit; ++i) {
        const QString text = QStringLiteral("copy %1").arg(i);
        const quint64 count = watcher.changeCount();
        clipboard().setText(text);
        // Qt takes the selection at the last time its own connection saw; on a loaded machine that can
        // come before the silent owner's, and the server refuses the copy: copy again, as a user would.
        for (int tries = 0; tries < 100 && owner.stillOwns(); ++tries) {
            TestLoop::spin(20);
            clipboard().setText(text);
        }
        ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > count; }));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.items().isEmpty() && watcher.items().front() == text; }))
            << text.toStdString();
        copied.prepend(text);
    }
    EXPECT_EQ(watcher.items(), copied);
}

// A long copy is kept whole up to the bound, whole characters only, whether the owner hands it over at
// once or in chunks; its row shows its beginning.
TEST(ClipboardWatcher, KeepsALongCopyWhole)
{
    struct Case {
        QString unit;
        qsizetype repeats;
    };
    const Case cases[] = {
        {QStringLiteral("0123456789abcdef\n"), 6000},     // 100 KB
        {QStringLiteral("ü€𝄞 long line "), 7300000 / 20}, // 7.3 MB
        {QStringLiteral("word "), 1460000},               // 7.3 MB
    };
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    for (const Case& c : cases) {
        const QString text = c.unit.repeated(c.repeats);
        auto* data = new QMimeData;
        data->setText(text);
        copyAndWait(watcher, data);
        ASSERT_FALSE(watcher.items().isEmpty());
        EXPECT_EQ(watcher.items().front().size(), text.size());
        EXPECT_TRUE(watcher.items().front() == text);
        EXPECT_FALSE(watcher.wasCut(0));
        const QString shown = watcher.shown(0);
        EXPECT_LE(shown.size(), ClipboardWatcher::shownCharacters * 3);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
        EXPECT_FALSE(shown.startsWith(QStringLiteral("(cut")));
    }
}

// Owners of every kind, each a second client of the display: what they hand over is kept (up to the
// bound, and then the entry says it was cut), and an owner that sends in increments is taken to the end
// of its transfer, so it is free to serve the next program that reads the clipboard.
TEST(ClipboardWatcher, ReadsEveryOwnerToTheEndOfItsTransfer)
{
    using std::chrono::milliseconds;
    const QByteArray large = numberedLines(7300000);
    const QByteArray beyond = numberedLines(X11ClipboardReader::textBytes + 1000000);
    const milliseconds slow(X11ClipboardReader::timeLimitMs / 4);
    struct Case {
        const char* name;
        OwnerScript script;
        QByteArray kept; // empty: nothing recorded
        bool cut;
        bool completes; // an incremental transfer the owner sees to its end
    };
    const Case cases[] = {
        {"whole", {numberedLines(100000)}, numberedLines(100000), false, false},
        {"in increments", {large, {}, 200000}, large, false, true},
        {"slowly, in increments", {numberedLines(30000), slow, 10000}, numberedLines(30000), false, true},
        {"a chunk larger than announced",
         {numberedLines(300000), {}, 300000, 1024},
         numberedLines(300000),
         false,
         true},
        {"beyond the bound", {beyond, {}, 200000}, beyond.left(X11ClipboardReader::textBytes), true, true},
        {"silent after two chunks", {large, {}, 50000, -1, 2}, large.left(100000), true, false},
        {"never", {large, {}, 0, -1, -1, true}, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clipboard board(&clipboard());
        ClipboardWatcher& watcher = board.history();
        const quint64 before = watcher.changeCount();
        ScriptedOwner owner(c.script);
        ASSERT_TRUE(owner.owns());
        ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
        ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking(); }));
        if (c.kept.isEmpty()) {
            EXPECT_TRUE(watcher.items().isEmpty());
            continue;
        }
        ASSERT_EQ(watcher.items().size(), 1);
        EXPECT_EQ(watcher.items().front().size(), c.kept.size());
        EXPECT_TRUE(watcher.items().front() == QString::fromUtf8(c.kept));
        EXPECT_EQ(watcher.wasCut(0), c.cut);
        EXPECT_EQ(watcher.shown(0).startsWith(QStringLiteral("(cut at %1 chars) ").arg(c.kept.size())), c.cut);
        if (c.completes) {
            EXPECT_TRUE(TestLoop::waitUntil([&] { return owner.completed(); }));
        }
    }
}

// A newer copy while an owner is still sending in increments: the newer text is read at once, and the
// older copy, read to its end all the same, keeps its place before it.
TEST(ClipboardWatcher, ANewerCopyIsReadAtOnce)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    const quint64 before = watcher.changeCount();
    const std::chrono::milliseconds slow(X11ClipboardReader::timeLimitMs / 10);
    ScriptedOwner owner(OwnerScript{numberedLines(200000), slow, 10000});
    ASSERT_TRUE(owner.owns());
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return owner.chunks() >= 2; }));
    ASSERT_TRUE(watcher.looking());

    const quint64 count = watcher.changeCount();
    clipboard().setText(QStringLiteral("copied meanwhile"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > count; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking(); }));
    EXPECT_EQ(watcher.items(),
              (QStringList{QStringLiteral("copied meanwhile"), QString::fromUtf8(numberedLines(200000))}));
}

// An owner that sends in increments for ever: the look keeps its bound, and what follows is drained only
// up to the drain's bound, so the owner gets no further.
TEST(X11ClipboardReader, AnEndlessTransferIsLetGo)
{
    std::optional<X11ClipboardReader::Look> look;
    const auto reader = X11ClipboardReader::open({}, {}, [&](const X11ClipboardReader::Look& l) { look = l; });
    ASSERT_TRUE(reader);
    const qsizetype chunk = 200000;
    OwnerScript script{numberedLines(chunk * 3), {}, chunk};
    script.announced = 1 << 30;
    script.endless = true;
    ScriptedOwner owner(script);
    ASSERT_TRUE(owner.owns());
    reader->read();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return look.has_value(); }, 60000));
    EXPECT_EQ(look->outcome, X11ClipboardReader::Look::Outcome::text);
    EXPECT_TRUE(look->cut);
    EXPECT_EQ(look->text.size(), X11ClipboardReader::textBytes);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return reader->draining() == 0; }, 60000)) << owner.chunks() << " chunks";
    EXPECT_LE(qsizetype(owner.chunks()) * chunk,
              X11ClipboardReader::textBytes + X11ClipboardReader::limits.drainBytes + 2 * chunk);
}

// An owner that announces more than it sends and falls silent midway is told apart from a copy larger than
// the bound: both end cut, only the first because of its owner.
TEST(X11ClipboardReader, AnOwnerSilentMidwayIsToldFromACopyTooLarge)
{
    const qsizetype chunk = 500000;
    struct Case {
        const char* name;
        OwnerScript script;
        qsizetype kept;
        bool silent;
    };
    OwnerScript silentMidway{numberedLines(10 * 1000 * 1000), {}, chunk};
    silentMidway.announced = 20 * 1000 * 1000;
    silentMidway.silentAfter = 4;
    const Case cases[] = {
        {"20 MB announced, 2 MB sent", silentMidway, 2 * 1000 * 1000, true},
        {"beyond the bound",
         {numberedLines(X11ClipboardReader::textBytes + chunk), {}, chunk},
         X11ClipboardReader::textBytes,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<X11ClipboardReader::Look> look;
        const auto reader = X11ClipboardReader::open({}, {}, [&](const X11ClipboardReader::Look& l) { look = l; });
        ASSERT_TRUE(reader);
        ScriptedOwner owner(c.script);
        ASSERT_TRUE(owner.owns());
        reader->read();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return look.has_value(); }, 60000));
        EXPECT_EQ(look->outcome, X11ClipboardReader::Look::Outcome::text);
        EXPECT_TRUE(look->cut);
        EXPECT_EQ(look->silent, c.silent);
        EXPECT_EQ(look->text.size(), c.kept);
    }
}

// A paste that cannot be had pastes nothing and says why: the owner fell silent midway, or the copy is
// beyond the bound; neither is taken for the other.
TEST(X11ClipboardReader, APasteThatCannotBeHadSaysWhy)
{
    struct Case {
        const char* name;
        OwnerScript script;
        bool silent; // else too large
    };
    OwnerScript silentMidway{numberedLines(10 * 1000 * 1000), {}, 500000};
    silentMidway.announced = 20 * 1000 * 1000;
    silentMidway.silentAfter = 4;
    const Case cases[] = {
        {"an owner silent midway", silentMidway, true},
        {"a copy beyond the bound", OwnerScript{numberedLines(X11ClipboardReader::textBytes + 1000000), {}, 500000},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedOwner owner(c.script);
        ASSERT_TRUE(owner.owns());
        Clipboard board(&clipboard());
        TerminalView view(nullptr, nullptr, &board);
        QSignalSpy missed(&view, &TerminalView::pasteMissed);
        int sent = 0;
        view.setWillSendUserInput([&] { ++sent; });
        view.pasteClipboard();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return missed.size() > 0; }, 60000));
        ASSERT_EQ(missed.size(), 1);
        using Miss = TerminalPaneRules::PasteMiss;
        EXPECT_EQ(missed.front().front().value<Miss>(), c.silent ? Miss::silent : Miss::tooLarge);
        EXPECT_EQ(sent, 0);
    }
}
// A transfer given up while its owner still holds the clipboard is drained; once a newer copy has replaced
// it, neither it nor the transfer of a look that the newer copy gave up is.
TEST(X11ClipboardReader, ATransferANewerCopyReplacedIsNotDrained)
{
    std::optional<X11ClipboardReader::Look> look;
    const auto reader = X11ClipboardReader::open({}, {}, [&](const X11ClipboardReader::Look& l) { look = l; });
    ASSERT_TRUE(reader);
    OwnerScript script{numberedLines(200000), std::chrono::milliseconds(20), 10000};
    script.endless = true;
    ScriptedOwner owner(script);
    ASSERT_TRUE(owner.owns());
    reader->read();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return owner.chunks() >= 2; }));
    // Read again while the owner still holds it (a second paste): the first transfer is drained.
    reader->read();
    EXPECT_TRUE(TestLoop::waitUntil([&] { return reader->draining() == 1; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return owner.chunks() >= 4; }));
    ASSERT_TRUE(reader->reading());

    int changes = 0;
    const auto counting = QObject::connect(&clipboard(), &QClipboard::changed, [&](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            ++changes;
    });
    clipboard().setText(QStringLiteral("newer"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return changes > 0; }));
    QObject::disconnect(counting);
    EXPECT_TRUE(TestLoop::waitUntil([&] { return reader->draining() == 0; }));
    reader->read(); // as the next look after the change does
    ASSERT_TRUE(TestLoop::waitUntil([&] { return look.has_value(); }));
    EXPECT_EQ(look->text, QStringLiteral("newer"));
    EXPECT_EQ(reader->draining(), 0); // the look gave up under way was not drained either
}

// The reader's work never holds the window's thread: while it reads a copy of megabytes, or an owner that
// never ends, it waits inside its own work for the window's loop to handle an event queued to it, and sees
// it handled. On the window's thread that event could only run once the wait was over.
TEST(X11ClipboardReader, ReadsWhileTheWindowsLoopKeepsTurning)
{
    const qsizetype chunk = 500000;
    struct Case {
        const char* name;
        OwnerScript script;
        qsizetype kept;
    };
    OwnerScript endless{numberedLines(chunk * 3), {}, chunk};
    endless.announced = 1 << 30;
    endless.endless = true;
    const Case cases[] = {
        {"16 MB whole", {numberedLines(16 * 1000 * 1000)}, 16 * 1000 * 1000},
        {"16 MB in increments", {numberedLines(16 * 1000 * 1000), {}, chunk}, 16 * 1000 * 1000},
        {"increments that never end", endless, X11ClipboardReader::textBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> turned{false};
        std::atomic<bool> seen{false};
        QObject window;
        // Asked before the text is read: the reader's thread queues an event to the window's and waits for it.
        const auto concealed = [&](const QMap<QString, QByteArray>&) {
            QMetaObject::invokeMethod(
                &window, [&] { turned = true; }, Qt::QueuedConnection);
            for (int i = 0; i < 2000 && !turned; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = turned.load();
            return false;
        };
        std::optional<X11ClipboardReader::Look> look;
        const auto reader = X11ClipboardReader::open(PasteboardPrivacy::concealedHintType, concealed,
                                                     [&](const X11ClipboardReader::Look& l) { look = l; });
        ASSERT_TRUE(reader);
        ScriptedOwner owner(c.script);
        ASSERT_TRUE(owner.owns());
        reader->read();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return look.has_value(); }, 60000));
        EXPECT_TRUE(seen) << "the reader held the window's loop";
        EXPECT_EQ(look->outcome, X11ClipboardReader::Look::Outcome::text);
        EXPECT_EQ(look->text.size(), c.kept);
    }
}

// A copy of millions of characters is counted off the window's thread: the loop turns while it is.
TEST(ClipboardWatcher, CountsALongCopyOffTheWindowsThread)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    const QString text = QStringLiteral("a1").repeated(ClipboardWatcher::keptCharacters / 2);
    const quint64 before = watcher.changeCount();
    clipboard().setText(text);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.counting(); }, 60000)) << "counted on the window's thread";
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking(); }, 60000));
    ASSERT_EQ(watcher.items().size(), 1);
    EXPECT_EQ(watcher.shown(0), QStringLiteral("•••••• (%1 chars, hidden)").arg(text.size()));
}

TEST(ClipboardWatcher, MasksSecretLookingTexts)
{
    struct Case {
        QString text;
        QString shown;
    };
    const QString forty = QStringLiteral("abcdEFGH1234abcdEFGH1234abcdEFGH12345678");
    const Case cases[] = {
        {forty, QStringLiteral("•••••• (40 chars, hidden)")},
        {QStringLiteral("abcdEFGH1234 bcdEFGH1234abcdEFGH12345678"),
         QStringLiteral("abcdEFGH1234 bcdEFGH1234abcdEFGH12345678")},
        {QStringLiteral("abcdefghij123456789"), QStringLiteral("abcdefghij123456789")},
        {QStringLiteral("abcdefghij1234567890"), QStringLiteral("•••••• (20 chars, hidden)")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxy"), QStringLiteral("abcdefghijklmnopqrstuvwxy")},
        {QStringLiteral("ключ١٢٣ключ١٢٣ключ١٢٣"), QStringLiteral("•••••• (21 chars, hidden)")},
        {QStringLiteral("first line\nsecond line"), QStringLiteral("first line ⏎ second line")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipboardWatcher::displayText(c.text), c.shown) << c.text.toStdString();
}

TEST(ClipboardWidget, ShowsTheHistoryAndCopiesAnEntryBack)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    auto widget = std::make_unique<ClipboardWidget>(theme(), watcher);
    widget->resize(320, 240);
    widget->show();
    EXPECT_TRUE(widget->showsEmptyMessage());

    const QString secret = QStringLiteral("abcdEFGH1234abcdEFGH1234abcdEFGH12345678");
    copyText(watcher, secret);
    copyText(watcher, QStringLiteral("two\nlines"));
    ASSERT_EQ(widget->rowTexts(), (QStringList{"two ⏎ lines", "•••••• (40 chars, hidden)"}));
    EXPECT_FALSE(widget->showsEmptyMessage());
    EXPECT_EQ(widget->rowColor(1), theme().primaryColor());
    EXPECT_EQ(widget->rowButtons()[1]->toolTip(), QStringLiteral("Click to copy again"));

    widget->rowButtons()[1]->click();
    TestLoop::flush();
    EXPECT_EQ(clipboard().text(), secret);
    EXPECT_EQ(widget->copied(), secret);

    // The watcher sees the copy and moves it to the front, still marked as copied.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.items().front() == secret; }));
    EXPECT_EQ(widget->rowTexts().front(), QStringLiteral("•••••• (40 chars, hidden)"));
    EXPECT_EQ(widget->rowColor(0), theme().okColor());
    EXPECT_EQ(widget->rowColor(1), theme().primaryColor());
}

bool hasXclip()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty();
}

// Another program reads the clipboard as a user's would; the loop keeps turning meanwhile, so this process
// answers when it owns the clipboard. Empty when xclip does not finish.
QByteArray readByXclip(const QString& selection = QStringLiteral("clipboard"))
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), selection});
    QByteArray out;
    const bool done = TestLoop::waitUntil(
        [&] {
            out += xclip.readAllStandardOutput();
            return xclip.state() == QProcess::NotRunning;
        },
        30000);
    out += xclip.readAllStandardOutput();
    if (!done) {
        xclip.kill();
        xclip.waitForFinished();
        return {};
    }
    return out;
}

// xclip copies 7.3 MB: once the history has read it, other programs still read all of it from xclip, and
// a click on its entry puts all of it back.
TEST(ClipboardWidget, ALargeCopyStaysWholeForEveryProgram)
{
    if (!hasXclip())
        GTEST_SKIP() << "xclip is not installed";
    const QByteArray text = numberedLines(7300000);
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    ClipboardWidget widget(theme(), watcher);
    widget.setContext(context(false));
    widget.show();
    QProcess owner;
    owner.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-quiet")});
    ASSERT_TRUE(owner.waitForStarted());
    owner.write(text);
    owner.closeWriteChannel();
    // xclip takes the clipboard once it has read all of its input.
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking() && !watcher.items().isEmpty(); }));
    ASSERT_EQ(watcher.items().size(), 1);
    EXPECT_EQ(watcher.items().front().size(), text.size());
    EXPECT_FALSE(watcher.wasCut(0));

    const QByteArray fromXclip = readByXclip();
    EXPECT_EQ(fromXclip.size(), text.size());
    EXPECT_TRUE(fromXclip == text);

    widget.rowButtons()[0]->click();
    const QByteArray putBack = readByXclip();
    EXPECT_EQ(putBack.size(), text.size());
    EXPECT_TRUE(putBack == text);
    owner.kill();
    owner.waitForFinished();
}

// The program's copy of 12 MB is served without the window's thread: another program reads all of it while
// that thread is held and its loop never turns.
TEST(ClipboardOffer, ALargeCopyIsServedWhileTheWindowsThreadIsHeld)
{
    if (!hasXclip())
        GTEST_SKIP() << "xclip is not installed";
    const QByteArray text = numberedLines(12 * 1000 * 1000);
    Clipboard board(&clipboard());
    board.put(QString::fromUtf8(text));
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    // Waits on this thread: no event of the window's connection is handled meanwhile.
    const bool finished = xclip.waitForFinished(60000);
    if (!finished) {
        xclip.kill();
        xclip.waitForFinished();
    }
    ASSERT_TRUE(finished) << "the reader was not served";
    const QByteArray read = xclip.readAllStandardOutput();
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text);
}

// Once a large copy of the program's has been read, a later copy wins the clipboard by any route: the
// program's own again, a copy Qt makes itself (as a text field's), another program's.
TEST(ClipboardOffer, ALaterCopyWinsTheClipboardByAnyRoute)
{
    if (!hasXclip())
        GTEST_SKIP() << "xclip is not installed";
    const QByteArray large = numberedLines(7300000);
    // A shown window: Qt's connection has seen events with times, as in the running program, and takes the
    // clipboard with the latest of them.
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QProcess other;
    Clipboard board(&clipboard());
    struct Case {
        const char* name;
        std::function<void(const QString&)> copy;
    };
    const Case cases[] = {
        {"the program's copy", [&board](const QString& text) { board.put(text); }},
        {"a copy Qt makes", [](const QString& text) { clipboard().setText(text, QClipboard::Clipboard); }},
        {"another program's",
         [&other](const QString& text) {
             other.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                                   QStringLiteral("clipboard"), QStringLiteral("-quiet")});
             ASSERT_TRUE(other.waitForStarted());
             other.write(text.toUtf8());
             other.closeWriteChannel();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.put(QString::fromUtf8(large));
        const QByteArray read = readByXclip();
        EXPECT_EQ(read.size(), large.size());
        EXPECT_TRUE(read == large);

        const QString newer = QStringLiteral("newer copy: %1").arg(QString::fromUtf8(c.name));
        c.copy(newer);
        // Another program's copy is taken once xclip has read its input.
        EXPECT_TRUE(TestLoop::waitUntil([&] { return readByXclip() == newer.toUtf8(); }));
        other.kill();
        other.waitForFinished();
    }
}

// The history's memory is bounded: past its bound in all, the oldest long entry is cut, and says so, also
// once it has been copied back.
TEST(ClipboardWidget, TheHistoryStaysWithinItsBound)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    ClipboardWidget widget(theme(), watcher);
    widget.setContext(context(false));
    widget.show();
    const qsizetype size = ClipboardWatcher::heldCharacters * 3 / 8;
    const QString first(size, u'a');
    copyText(watcher, first);
    copyText(watcher, QString(size, u'b'));
    copyText(watcher, QString(size, u'c'));
    ASSERT_EQ(watcher.items().size(), 3);
    const qsizetype left = ClipboardWatcher::heldCharacters - 2 * size;
    EXPECT_TRUE(watcher.items()[2] == first.left(left));
    EXPECT_EQ((QList<bool>{watcher.wasCut(0), watcher.wasCut(1), watcher.wasCut(2)}),
              (QList<bool>{false, false, true}));
    const QString sign = QStringLiteral("(cut at %1 chars) ").arg(left);
    EXPECT_TRUE(widget.rowTexts()[2].startsWith(sign + QStringLiteral("aaaa")))
        << widget.rowTexts()[2].left(40).toStdString();
    EXPECT_TRUE(widget.rowTexts()[0].startsWith(QStringLiteral("cccc")));

    const quint64 before = watcher.changeCount();
    widget.rowButtons()[2]->click();
    EXPECT_EQ(clipboard().text().size(), left);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > before; }));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking(); }));
    EXPECT_TRUE(watcher.items().front() == first.left(left));
    EXPECT_TRUE(watcher.wasCut(0));
    EXPECT_TRUE(widget.rowTexts()[0].startsWith(sign));
}

// A paused widget (its window inactive, the drawer hidden) still has every copy to show.
TEST(ClipboardWidget, RecordsWhileInactive)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    ClipboardWidget widget(theme(), watcher);
    widget.setContext(context(false));
    widget.show();
    clipboard().setText(QStringLiteral("copied while paused"));
    clipboard().setText(QStringLiteral("copied again while paused"));
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.items().size() == 2; }));
    EXPECT_EQ(watcher.items(), (QStringList{"copied again while paused", "copied while paused"}));
    EXPECT_EQ(widget.rowTexts(), watcher.items());
}

// A window of another client of the display, which takes the keyboard focus from this program's windows.
class OtherProgramsWindow {
public:
    OtherProgramsWindow() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~OtherProgramsWindow() { xcb_disconnect(m_connection); }
    OtherProgramsWindow(const OtherProgramsWindow&) = delete;
    OtherProgramsWindow& operator=(const OtherProgramsWindow&) = delete;
    // Once the window is mapped; true when it has the focus.
    bool takeFocus()
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        xcb_get_input_focus_reply_t* focus =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const bool has = focus && focus->focus == m_window;
        std::free(focus);
        return has;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

// Ten copies by another program a fifth of a second apart, each xclip owning the clipboard until it has
// been read once, while another program's window is active: each is one entry, in the order copied.
TEST(ClipboardWatcher, EveryCopyOfAnotherProgramIsRecordedInOrder)
{
    if (!hasXclip())
        GTEST_SKIP() << "xclip is not installed";
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    QWidget window;
    ClipboardWidget* widget = new ClipboardWidget(theme(), watcher, &window);
    widget->setContext(context(false)); // as the drawer of an inactive window has it
    window.resize(320, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    TestLoop::waitUntil([&] { return window.isActiveWindow(); }, 5000);
    OtherProgramsWindow other;
    ASSERT_TRUE(TestLoop::waitUntil([&] { return other.takeFocus(); }));
    ASSERT_TRUE(TestLoop::waitUntil(
        [&] { return !window.isActiveWindow() && QGuiApplication::applicationState() != Qt::ApplicationActive; }));

    QStringList copied;
    for (int i = 1; i <= 10; ++i) {
        const QString text = QStringLiteral("copy %1 of another program").arg(i);
        const quint64 count = watcher.changeCount();
        QProcess xclip;
        // Without -quiet xclip goes to the background once it owns the clipboard; -l 1: it ends once read.
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-l"), QStringLiteral("1")});
        ASSERT_TRUE(xclip.waitForStarted());
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        ASSERT_TRUE(TestLoop::waitUntil([&] { return xclip.state() == QProcess::NotRunning; }));
        ASSERT_EQ(xclip.exitCode(), 0);
        ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.changeCount() > count; }));
        TestLoop::spin(200);
        copied.prepend(text);
    }
    ASSERT_TRUE(TestLoop::waitUntil([&] { return !watcher.looking() && watcher.items().size() >= 10; }));
    EXPECT_EQ(watcher.items(), copied);
    EXPECT_EQ(widget->rowTexts(), copied);
    EXPECT_NE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    // The last xclip, had it not been read, ends once it has lost the clipboard.
    clipboard().setText(QStringLiteral("the test's own"));
}

// A slot's widget shows the history of the clipboard its context hands it: two slots the same one, a
// widget outside any slot none.
TEST(ClipboardWidget, ShowsTheHistoryOfItsContextsClipboard)
{
    Clipboard board(&clipboard());
    copyText(board.history(), QStringLiteral("one history"));
    ASSERT_EQ(board.history().items(), QStringList{QStringLiteral("one history")});
    WidgetContext slot = context(false);
    slot.services.clipboard = &board;
    ClipboardWidget first(theme()), second(theme()), outside(theme());
    first.setContext(slot);
    second.setContext(slot);
    outside.setContext(context(false));
    EXPECT_EQ(first.rowTexts(), QStringList{QStringLiteral("one history")});
    EXPECT_EQ(second.rowTexts(), QStringList{QStringLiteral("one history")});
    EXPECT_TRUE(outside.rowTexts().isEmpty());
    EXPECT_TRUE(outside.showsEmptyMessage());

    copyText(board.history(), QStringLiteral("seen by both"));
    EXPECT_EQ(first.rowTexts().value(0), QStringLiteral("seen by both"));
    EXPECT_EQ(second.rowTexts().value(0), QStringLiteral("seen by both"));
}

TEST(ClipboardWidget, Picture)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    for (const QString& text :
         {QStringLiteral("git push origin main"), QStringLiteral("ghp_9fK2xQ7LmA3vB8nR1tY6wZ0cD4eH5jU2iO7p"),
          QStringLiteral("first line\nsecond line"), QStringLiteral("https://example.invalid/docs")})
        copyText(watcher, text);
    auto* widget = new ClipboardWidget(theme(), watcher);
    QWidget frame;
    frame.setAutoFillBackground(true);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, theme().cardColor());
    frame.setPalette(palette);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(widget);
    frame.resize(340, 200);
    frame.show();
    widget->rowButtons()[2]->click();
    ASSERT_TRUE(TestLoop::waitUntil([&] { return watcher.items().front().startsWith(QStringLiteral("ghp_")); }));
    TestLoop::flush();
    Screenshot::expectMatches(frame.grab().toImage(), QStringLiteral("clipboard"), QStringLiteral("ui-system"));
}

// A narrow panel ends the caption in an ellipsis rather than cutting it bare.
TEST(ClipboardWidget, ANarrowCaptionEndsInAnEllipsis)
{
    Clipboard board(&clipboard());
    ClipboardWatcher& watcher = board.history();
    ClipboardWidget widget(theme(), watcher);
    widget.resize(200, 120);
    widget.show();
    TestLoop::flush();
    EXPECT_TRUE(widget.shownCaption().endsWith(QStringLiteral("…"))) << widget.shownCaption().toStdString();
    widget.resize(900, 120);
    TestLoop::flush();
    EXPECT_EQ(widget.shownCaption(), ClipboardWidget::caption);
}

namespace {

// xclip holds `text` in `selection` ("clipboard" or "primary") as another program, until `holder` ends;
// true once another program reads it there.
bool holdByXclip(QProcess& holder, const QString& selection, const QByteArray& text)
{
    holder.start(QStringLiteral("xclip"),
                 {QStringLiteral("-i"), QStringLiteral("-selection"), selection, QStringLiteral("-quiet")});
    if (!holder.waitForStarted(20000))
        return false;
    holder.write(text);
    holder.closeWriteChannel();
    return TestLoop::waitUntil([&] { return readByXclip(selection) == text; }, 30000);
}

} // namespace

// Looks made at once by several users of the one reader (the history's, a paste's, another paste's of the
// primary selection) are each answered with their own text, whole.
TEST(Clipboard, LooksMadeAtOnceAreEachAnswered)
{
    if (!hasXclip())
        GTEST_SKIP() << "xclip is not installed";
    // Sent whole: xclip serves one transfer in increments at a time.
    const QByteArray copied = numberedLines(8000);
    const QByteArray selected = "the primary selection's words";
    QProcess copyHolder, selectionHolder;
    ASSERT_TRUE(holdByXclip(copyHolder, QStringLiteral("clipboard"), copied));
    ASSERT_TRUE(holdByXclip(selectionHolder, QStringLiteral("primary"), selected));

    Clipboard board(&clipboard());
    using Selection = Clipboard::Selection;
    std::optional<Clipboard::Look> paste, history, primary;
    const auto first = board.look(Selection::clipboard, [&](const Clipboard::Look& l) { paste = l; });
    const auto second = board.look(
        Selection::clipboard, [&](const Clipboard::Look& l) { history = l; }, true);
    const auto third = board.look(Selection::primary, [&](const Clipboard::Look& l) { primary = l; });
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(board.looks(), 3);
    ASSERT_TRUE(TestLoop::waitUntil([&] { return paste && history && primary; }, 60000))
        << "answered: paste " << paste.has_value() << ", history " << history.has_value() << ", primary "
        << primary.has_value();
    for (const std::optional<Clipboard::Look>* look : {&paste, &history}) {
        EXPECT_EQ((*look)->outcome, Clipboard::Look::Outcome::text);
        EXPECT_FALSE((*look)->cut);
        EXPECT_TRUE((*look)->utf8 == copied) << (*look)->utf8.size() << " bytes of " << copied.size();
    }
    EXPECT_EQ(primary->outcome, Clipboard::Look::Outcome::text);
    EXPECT_EQ(primary->text, QString::fromUtf8(selected));
    EXPECT_EQ(board.looks(), 0);
    copyHolder.kill();
    selectionHolder.kill();
    copyHolder.waitForFinished();
    selectionHolder.waitForFinished();
}

// Looks at once at a copy sent in increments (the program's own, whose owner serves several transfers at
// once) each take their own transfer to its end; one given up meanwhile is never told.
TEST(Clipboard, LooksAtOnceTakeTheirIncrementsSideBySide)
{
    Clipboard board(&clipboard());
    ASSERT_NE(board.owner(), nullptr);
    const QByteArray copied = numberedLines(3 * X11ClipboardOwner::chunkBytes + 1000);
    board.put(QString::fromUtf8(copied));
    std::vector<std::optional<Clipboard::Look>> looks(3);
    for (std::optional<Clipboard::Look>& look : looks)
        ASSERT_TRUE(board.look(Clipboard::Selection::clipboard, [&look](const Clipboard::Look& l) { look = l; }));
    bool givenUpTold = false;
    const auto givenUp =
        board.look(Clipboard::Selection::clipboard, [&](const Clipboard::Look&) { givenUpTold = true; });
    ASSERT_TRUE(givenUp);
    board.giveUp(*givenUp);
    ASSERT_TRUE(TestLoop::waitUntil(
        [&] { return std::all_of(looks.begin(), looks.end(), [](const auto& l) { return l.has_value(); }); }, 60000));
    for (const std::optional<Clipboard::Look>& look : looks) {
        EXPECT_EQ(look->outcome, Clipboard::Look::Outcome::text);
        EXPECT_TRUE(look->utf8 == copied) << look->utf8.size() << " bytes of " << copied.size();
    }
    TestLoop::spin(200);
    EXPECT_FALSE(givenUpTold);
}
