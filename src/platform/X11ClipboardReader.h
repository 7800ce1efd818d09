#pragma once
// Reads what an X selection (the clipboard, or the primary selection) holds, on a display connection of
// its own and without ever waiting for its owner: the requests go out, the answers come back through the
// event loop, and the owner has a time limit for each answer, so an owner that never answers costs that
// look and nothing else, while a slow one (a large copy on a busy machine) still gets read. Only a bounded
// prefix of the text is kept, however much the owner offers; a transfer in increments is still taken
// towards its end (each chunk deleted, the rest unread), as the owner waits for that before it serves
// anyone else, but only within bounds of bytes and time, and not once a newer copy has replaced it. The
// bounds and what is kept are ClipboardTransfer's.
#include "platform/ClipboardTransfer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

class X11ClipboardReader : public QObject {
    Q_OBJECT
public:
    struct Look {
        enum class Outcome { text, none, concealed, timedOut };
        Outcome outcome = Outcome::none;
        QString text; // the prefix read, for `text`
        bool cut = false;
        // The owner fell silent in the middle of an incremental transfer: `text` is what came before, cut
        // short by the owner and not by the bound.
        bool silent = false;
    };
    enum class Selection { clipboard, primary };
    // Told the offered type names, with the data of the concealed hint type when one is offered; true
    // when the content is private and its text must not be read.
    using Concealed = std::function<bool(const QMap<QString, QByteArray>& contents)>;
    using Done = std::function<void(const Look& look)>;

    static constexpr ClipboardTransfer::Limits limits{};
    static constexpr qsizetype textBytes = limits.textBytes;
    static constexpr int timeLimitMs = int(limits.answerMs);
    static constexpr int lookLimitMs = int(limits.lookMs);
    // Transfers given up before their end that are still taken towards it; beyond, the oldest is dropped.
    static constexpr int drainedTransfers = 4;
    // The longest the reader handles the server's events at one go before the window's other work.
    static constexpr int sliceMs = 10;

    // None where the application does not run on an X display. Without `concealed` every text is read.
    static std::unique_ptr<X11ClipboardReader> open(QString hintType, Concealed concealed, Done done,
                                                    QObject* parent = nullptr);
    ~X11ClipboardReader() override;

    // Starts a look, giving up one still under way (its owner has lost the selection to a newer copy, or
    // has not answered). Its end is told to `done`, from the event loop.
    void read(Selection selection = Selection::clipboard);
    bool reading() const { return m_step != Step::idle; }
    // Incremental transfers of looks that ended early, still being taken to their end.
    int draining() const { return int(m_draining.size()); }

private:
    enum class Step { idle, targets, hint, text, incremental };

    X11ClipboardReader(xcb_connection_t* connection, QString hintType, Concealed concealed, Done done, QObject* parent);
    bool setUp();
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
    void finish(const Look& look);
    void endLook();

    xcb_connection_t* m_connection;
    QString m_hintType;
    Concealed m_concealed;
    Done m_done;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_deadline;
    QTimer m_drainSweep;
    QTimer m_resume; // the rest of the server's events, after the window's other work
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
