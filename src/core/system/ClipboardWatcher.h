#pragma once
// The in-memory history of the texts copied to the clipboard: newest first, no repeats, at most 15. A
// counter fed by the clipboard's change signal stands for the pasteboard's change count, so a tick that
// finds nothing new does nothing else. Contents marked private are never recorded; nothing is ever
// written anywhere.
#include <QObject>
#include <QPointer>
#include <QStringList>

class QClipboard;

class ClipboardWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int limit = 15;

    // Changes made before the watcher exists count as already seen.
    explicit ClipboardWatcher(QClipboard* clipboard, QObject* parent = nullptr);

    // The application's one history: made on first use as a child of its clipboard, so it lasts as long as
    // the application and every clipboard widget shows the same list.
    static ClipboardWatcher& of(QClipboard* clipboard);

    const QStringList& items() const { return m_items; }
    quint64 changeCount() const { return m_changes; }

    // Looks at the clipboard once, if it changed since the last look.
    void tick();
    // Puts the full text back on the clipboard as plain text.
    void copy(const QString& text);

    // At least 20 characters, no whitespace, a number and a letter (Unicode properties).
    static bool looksSecret(const QString& text);
    // "•••••• (N chars, hidden)" for a secret-looking text, else the text on one line with " ⏎ " for
    // each line feed.
    static QString displayText(const QString& text);

signals:
    void itemsChanged();

private:
    QPointer<QClipboard> m_clipboard;
    QStringList m_items;
    quint64 m_changes = 0;
    quint64 m_lastCount = 0;
};
