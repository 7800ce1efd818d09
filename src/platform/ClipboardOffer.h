#pragma once
// Puts a text the program copies on the clipboard. Qt serves every reader from the window's thread and,
// given a plain text, encodes it again for each request: a copy of megabytes, read again and again, held
// the window that long each time. On X the text is served by an owner on a thread of its own; elsewhere
// it is encoded once and each request gets the same bytes.
#include <QClipboard>
#include <QString>

namespace ClipboardOffer {

void put(QClipboard& clipboard, const QString& text);

} // namespace ClipboardOffer
