#pragma once
// Reads what the X clipboard (the CLIPBOARD selection) holds, on a display connection of its own and
// without ever waiting for its owner: the requests go out, the answers come back through the event loop,
// and the owner has a time limit for each answer, so an owner that never answers costs that look and
// nothing else, while a slow one (a large copy on a busy machine) still gets read. Only a bounded prefix
// of the text is kept, however much the owner offers; a transfer in increments is still taken to its end
// (each chunk deleted, the rest unread), as the owner waits for that before it serves anyone else.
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
    };
    // Told the offered type names, with the data of the concealed hint type when one is offered; true
    // when the content is private and its text must not be read.
    using Concealed = std::function<bool(const QMap<QString, QByteArray>& contents)>;
    using Done = std::function<void(const Look& look)>;

    // Bytes of text kept at most; the owner's further bytes are deleted unread.
    static constexpr qsizetype textBytes = 16 * 1024 * 1024;
    // Transfers given up before their end that are still taken to it; beyond, the oldest is dropped.
    static constexpr int drainedTransfers = 4;
    static constexpr int timeLimitMs = 2000;  // for each answer of the owner
    static constexpr int lookLimitMs = 10000; // for a whole look, however the owner drips its answers

    // None where the application does not run on an X display.
    static std::unique_ptr<X11ClipboardReader> open(QString hintType, Concealed concealed, Done done,
                                                    QObject* parent = nullptr);
    ~X11ClipboardReader() override;

    // Starts a look, giving up one still under way (its owner has lost the clipboard to a newer copy, or
    // has not answered). Its end is told to `done`, from the event loop.
    void read();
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
    void heard(); // the owner answered: it has another time limit for the next answer
    void finish(const Look& look);
    void endLook();
    QString decoded(QByteArray bytes, bool cut) const;

    xcb_connection_t* m_connection;
    QString m_hintType;
    Concealed m_concealed;
    Done m_done;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_deadline;
    QTimer m_drainSweep;
    QElapsedTimer m_look;
    bool m_pumping = false;
    bool m_broken = false;

    unsigned int m_root = 0;
    unsigned int m_window = 0; // the requestor window of the look under way: a fresh one for each look
    unsigned int m_clipboard = 0;
    unsigned int m_targets = 0;
    unsigned int m_incr = 0;
    unsigned int m_property = 0;
    unsigned int m_hint = 0;
    unsigned int m_textTarget = 0;
    bool m_latin1 = false;
    Step m_step = Step::idle;
    QStringList m_offered;
    QByteArray m_received;
    bool m_cut = false;
    struct Drained {
        unsigned int window;
        QElapsedTimer heard;
    };
    QList<Drained> m_draining;
};
