#pragma once
// Reads what an X selection (the clipboard, or the primary selection) holds, on a display connection of
// its own and without ever waiting for its owner: the requests go out, the answers come back through the
// event loop, and the owner has a time limit for each answer, so an owner that never answers costs that
// look and nothing else, while a slow one (a large copy on a busy machine) still gets read. Only a bounded
// prefix of the text is kept, however much the owner offers; a transfer in increments is still taken
// towards its end (each chunk deleted, the rest unread), as the owner waits for that before it serves
// anyone else, but only within bounds of bytes and time, and not once a newer copy has replaced it. The
// bounds and what is kept are ClipboardTransfer's. All of it runs on a thread of the reader's own, so a copy
// of megabytes, or an owner that keeps sending, never holds the window's thread: it only hears the end.
#include "platform/ClipboardTransfer.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

struct xcb_connection_t;

class X11ClipboardReader : public QObject {
    Q_OBJECT
public:
    struct Look {
        // `none`: the display could not be asked; `empty`: no program holds the selection; `notText`:
        // its owner offers no text; `refused`: the owner said no; `ownerGone`: the owner went away
        // before it had answered it all.
        enum class Outcome { text, none, concealed, timedOut, empty, notText, refused, ownerGone };
        Outcome outcome = Outcome::none;
        QString text; // the prefix read, for `text`
        bool cut = false;
        // The owner fell silent in the middle of an incremental transfer: `text` is what came before, cut
        // short by the owner and not by the bound.
        bool silent = false;
        // The text as UTF-8, for a `text` read whole: a paste hands these bytes on as they came.
        QByteArray utf8;
    };
    enum class Selection { clipboard, primary };
    // Told the offered type names, with the data of the concealed hint type when one is offered; true
    // when the content is private and its text must not be read. Called on the reader's thread.
    using Concealed = std::function<bool(const QMap<QString, QByteArray>& contents)>;
    using Done = std::function<void(const Look& look)>;

    static constexpr ClipboardTransfer::Limits limits{};
    static constexpr qsizetype textBytes = limits.textBytes;
    static constexpr int timeLimitMs = int(limits.answerMs);
    static constexpr int lookLimitMs = int(limits.lookMs);
    // Transfers given up before their end that are still taken towards it; beyond, the oldest is dropped.
    static constexpr int drainedTransfers = 4;
    // The longest the reader handles the server's events at one go before its other work (a newer look).
    static constexpr int sliceMs = 10;

    // None where the application does not run on an X display. Without `concealed` every text is read.
    static std::unique_ptr<X11ClipboardReader> open(QString hintType, Concealed concealed, Done done,
                                                    QObject* parent = nullptr);
    ~X11ClipboardReader() override;
    // A display connection of its own, to the display Qt's connection went to; none off X.
    static xcb_connection_t* openDisplay();

    // Starts a look of its own, beside any other under way (each on a window of its own, so the answers
    // are told apart); its end is told to `done`, from the event loop, unless it is given up first.
    // `concealable`: the concealed check the reader was opened with applies to it. Returns its number.
    quint64 look(Selection selection, Done done, bool concealable = true);
    // Gives up the look numbered `look` if it is still under way; its end is never told.
    void giveUp(quint64 look);
    // Looks under way.
    int looks() const { return int(m_looks.size()); }

    // One look at a time, told to the reader's own `done`: starts a look, giving up the one it started
    // before if that is still under way (its owner has lost the selection to a newer copy, or has not
    // answered).
    void read(Selection selection = Selection::clipboard);
    bool reading() const { return m_looks.contains(m_current); }
    // Gives up a look under way, as a newer look would, without starting one.
    void giveUp();
    // Incremental transfers of looks that ended early, still being taken to their end.
    int draining() const { return m_drainingCount.load(); }

private:
    class Worker; // the display work, on `m_thread`

    X11ClipboardReader(Done done, QObject* parent);
    void heard(quint64 look, const Look& result);

    Done m_done;
    QThread m_thread;
    Worker* m_worker = nullptr;   // deleted on its thread as that ends
    quint64 m_look = 0;           // the newest look's number
    QHash<quint64, Done> m_looks; // under way, by number; a look given up is struck at once
    quint64 m_current = 0;        // the look read() started last
    std::atomic<int> m_drainingCount{0};
};
