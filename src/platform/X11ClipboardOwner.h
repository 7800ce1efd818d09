#pragma once
// Holds a text on the X clipboard and serves it to every program that reads it, on a thread and a display
// connection of its own: a copy of megabytes, read again and again, never holds the window's thread. Large
// texts go out in increments, each after the reader deleted the one before. A transfer belongs to its
// reader's window and property: a newer request for the same pair replaces it, and it ends when that
// window is destroyed or the reader stops deleting for a while. Only a few transfers are served at once;
// a request beyond them is refused at once. The text is held until another program takes the clipboard.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

class X11ClipboardOwner : public QObject {
    Q_OBJECT
public:
    // Bytes of one increment, and the most of a text sent whole.
    static constexpr qsizetype chunkBytes = 256 * 1024;
    // Transfers served at once; a request beyond them is refused (the reader may ask again).
    static constexpr int transfers = 8;
    // A transfer whose reader deleted no increment for this long is dropped.
    static constexpr int stalledMs = 5000;
    // The longest a copy waits for the owner's thread to take the clipboard.
    static constexpr int takeWaitMs = 2000;

    // None where the application does not run on an X display.
    static std::unique_ptr<X11ClipboardOwner> open(QObject* parent = nullptr);
    ~X11ClipboardOwner() override;

    // Holds `text` and has the owner's thread take the clipboard with it; returns once the server has made
    // the owner the clipboard's (or after `takeWaitMs`, should that thread be held), so a read right after
    // finds the text. The text is made ready on the owner's thread.
    void offer(const QString& text);
    // The text offered last, until another program takes the clipboard.
    std::optional<QString> held() const;

    // Transfers in increments under way, and increments sent in all.
    int underWay() const { return m_underWay.load(); }
    quint64 increments() const { return m_increments.load(); }

private:
    class Worker; // the display work, on `m_thread`

    explicit X11ClipboardOwner(QObject* parent);

    QThread m_thread;
    Worker* m_worker = nullptr; // deleted on its thread as that ends
    std::atomic<int> m_underWay{0};
    std::atomic<quint64> m_increments{0};
};
