#pragma once
// The in-memory history of the texts copied to the clipboard: newest first, no repeats, at most 15. Every
// change of the clipboard's owner is read as it is told (by the window system, whichever window is
// active): a copy that a newer one replaces a moment later is still in the history, in its place. Contents
// marked private are never recorded; nothing is ever written anywhere. On X the content is asked for
// without waiting (the owner of the clipboard is another program, which may never answer); the reads run
// side by side and are recorded in the order of the changes. An entry keeps its whole text up to a bound,
// and the history a bound in all; an entry cut to either says so. What an entry shows is made on a thread
// of the watcher's own (a copy of millions of characters takes a while to count), one after another.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <optional>

class Clipboard;
class QClipboard;

class ClipboardWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int limit = 15;
    // Characters of an entry kept at most (on X: bytes of its UTF-8, which are at least as many).
    static constexpr qsizetype keptCharacters = 16 * 1024 * 1024;
    // Characters of all entries together; past it the oldest are cut, none below `cutFloor`.
    static constexpr qsizetype heldCharacters = 32 * 1024 * 1024;
    static constexpr qsizetype cutFloor = 64 * 1024;
    // Characters of an entry shown at most: a row shows one line of it.
    static constexpr qsizetype shownCharacters = 512;

    // The history of `clipboard`, which makes it: its looks go through that clipboard's reader and its
    // copies back through its owner. Changes made before the watcher exists count as already seen.
    explicit ClipboardWatcher(Clipboard& clipboard, QObject* parent = nullptr);
    ~ClipboardWatcher() override;

    const QStringList& items() const { return m_items; }
    // Whether the entry at `index` holds only the beginning of what was copied.
    bool wasCut(qsizetype index) const { return m_cut.value(index); }
    // The display text of the entry at `index`, made once when it was recorded.
    QString shown(qsizetype index) const { return m_shown.value(index); }
    quint64 changeCount() const { return m_changes; }

    // Changes whose read has not ended yet: more than the history holds would only push each other out.
    static constexpr int pendingReads = limit;

    // A read is waiting for the clipboard's owner, or what it read is being made ready.
    bool looking() const;
    // Entries whose shown text is being made, off the window's thread.
    bool counting() const { return m_making > 0; }
    // Puts the full text back on the clipboard as plain text.
    void copy(const QString& text);

    // At least 20 characters, no whitespace, a number and a letter (Unicode properties).
    static bool looksSecret(const QString& text);
    // "•••••• (N chars, hidden)" for a secret-looking text, else the text on one line with " ⏎ " for
    // each line feed, at most `shownCharacters` of it and "…"; a cut entry begins with "(cut at N chars) ".
    static QString displayText(const QString& text, bool cut = false);

signals:
    void itemsChanged();

private:
    // One change of the clipboard's owner, read or being read.
    struct Change {
        quint64 number = 0;
        std::optional<quint64> look; // under way
        bool ended = false;
        bool hasText = false;
        QString text;
        bool cut = false;
    };

    void changed();
    // Hands on the changes whose reads have ended, oldest first, up to the first still under way.
    void handOn();
    void arrived(QString text, bool cut);
    void record(const QString& text, bool cut, const QString& shown);
    void keepWithinBound();
    // Makes the shown text of the entry `id` on the watcher's thread; it is set when ready.
    void makeShown(quint64 id, const QString& text, bool cut);

    Clipboard& m_board;
    QPointer<QClipboard> m_clipboard;
    QList<Change> m_reads; // in the order of the changes
    QStringList m_items;
    QList<bool> m_cut;
    QStringList m_shown;
    QList<quint64> m_ids; // of each entry, for the shown texts made later
    quint64 m_nextId = 0;
    QThreadPool m_maker;
    int m_making = 0;
    quint64 m_changes = 0;
};
