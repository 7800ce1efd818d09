#include "ui/ambient/CipherDropClipboard.h"

#include "platform/ClipboardOffer.h"

#include <QClipboard>
#include <QGuiApplication>

namespace CipherDropClipboard {

void copy(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    ClipboardOffer::put(*clipboard, text);
}

} // namespace CipherDropClipboard
