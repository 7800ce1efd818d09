#pragma once
// Puts a text the program copies on the clipboard. Qt serves every reader from the window's thread and,
// given a plain text, encodes it again for each request: a copy of megabytes, read again and again, held
// the window that long each time. On X the text is served by an owner on a thread of its own; elsewhere
// it is encoded once and each request gets the same bytes.
#include <QClipboard>
#include <QString>
#include <optional>

class X11ClipboardOwner;

namespace ClipboardOffer {

// `owner`: the program's owner of the X clipboard; none off X.
void put(QClipboard& clipboard, X11ClipboardOwner* owner, const QString& text);
// The text the program holds on the clipboard, while it is the program's: a paste of it takes it from
// here rather than asking the X server for it. None when another program holds the clipboard.
std::optional<QString> held(QClipboard& clipboard, const X11ClipboardOwner* owner);

} // namespace ClipboardOffer
