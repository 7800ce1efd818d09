#pragma once
// The in-memory history of the texts copied to the clipboard: newest first, no repeats, at most 15. A
// counter fed by the clipboard's change signal stands for the pasteboard's change count, so a tick that
// finds nothing new does nothing else. Contents marked private are never recorded; nothing is ever
// written anywhere. On X the content is asked for without waiting (the owner of the clipboard is another
// program, which may never answer), and of a long text only its beginning is kept.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class QClipboard;
class X11ClipboardReader;

class ClipboardWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int limit = 15;
    // Characters of a text kept at most (where the window system's clipboard is read in-process).
    static constexpr qsizetype keptCharacters = 64 * 1024;
    // Characters of an entry shown at most: a row shows one line of it.
    static constexpr qsizetype shownCharacters = 512;

    // Changes made before the watcher exists count as already seen.
    explicit ClipboardWatcher(QClipboard* clipboard, QObject* parent = nullptr);
    ~ClipboardWatcher() override;

    // The application's one history: made on first use as a child of its clipboard, so it lasts as long as
    // the application and every clipboard widget shows the same list.
    static ClipboardWatcher& of(QClipboard* clipboard);

    const QStringList& items() const { return m_items; }
    quint64 changeCount() const { return m_changes; }

    // Looks at the clipboard once, if it changed since the last look. On X the text is recorded when its
    // owner answers; a newer change gives up a look still waiting.
    void tick();
    // A look is waiting for the clipboard's owner.
    bool looking() const;
    // Puts the full text back on the clipboard as plain text.
    void copy(const QString& text);

    // At least 20 characters, no whitespace, a number and a letter (Unicode properties).
    static bool looksSecret(const QString& text);
    // "•••••• (N chars, hidden)" for a secret-looking text, else the text on one line with " ⏎ " for
    // each line feed, at most `shownCharacters` of it and "…".
    static QString displayText(const QString& text);

signals:
    void itemsChanged();

private:
    void record(const QString& text);

    QPointer<QClipboard> m_clipboard;
    std::unique_ptr<X11ClipboardReader> m_reader;
    QStringList m_items;
    quint64 m_changes = 0;
    quint64 m_lastCount = 0;
};
