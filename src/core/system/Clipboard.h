#pragma once
// The program's one clipboard, made by the application and handed to everything that copies or pastes:
// the owner that holds the program's copies on X (X11ClipboardOwner), the one reader of other programs'
// copies (X11ClipboardReader), whose looks run side by side, and the history the clipboard widgets show.
// One made without the system's clipboard does nothing: copies go nowhere, nothing is held and no look is
// made. Main thread only.
#include "platform/X11ClipboardReader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class ClipboardWatcher;
class QClipboard;
class X11ClipboardOwner;

class Clipboard : public QObject {
    Q_OBJECT
public:
    using Look = X11ClipboardReader::Look;
    using Selection = X11ClipboardReader::Selection;
    using Done = X11ClipboardReader::Done;

    // One that does nothing.
    explicit Clipboard(QObject* parent = nullptr);
    // The system's clipboard; on X with the owner of the program's copies and one reader.
    explicit Clipboard(QClipboard* system, QObject* parent = nullptr);
    ~Clipboard() override;

    // None for one that does nothing.
    QClipboard* system() const;

    // Puts a text the program copies on the clipboard.
    void put(const QString& text);
    // The text the program holds on the clipboard, while it is the program's: a paste of it takes it from
    // here rather than asking the X server for it. None when another program holds the clipboard.
    std::optional<QString> held() const;

    bool supportsSelection() const;
    void putSelection(const QString& text);
    // The primary selection's text while the program holds it.
    std::optional<QString> heldSelection() const;
    // What the window system answers for the selection's owner; where there is no reader (off X), at once.
    QString text(Selection selection) const;

    // Starts a look at another program's text, beside any other under way, without waiting for its
    // owner; its end is told to `done` from the event loop unless it is given up first. `concealable`:
    // contents marked private end it as concealed, unread. None where there is no reader (off X).
    std::optional<quint64> look(Selection selection, Done done, bool concealable = false);
    void giveUp(quint64 look);
    // Looks under way.
    int looks() const;

    // The history of the texts copied, which every clipboard widget shows.
    ClipboardWatcher& history() { return *m_history; }

    X11ClipboardOwner* owner() const { return m_owner.get(); }

private:
    QPointer<QClipboard> m_system;
    std::unique_ptr<X11ClipboardOwner> m_owner;
    std::unique_ptr<X11ClipboardReader> m_reader;
    std::unique_ptr<ClipboardWatcher> m_history; // goes first: its look is given up while the reader lives
};
