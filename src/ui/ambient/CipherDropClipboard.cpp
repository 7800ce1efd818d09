#include "ui/ambient/CipherDropClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace CipherDropClipboard {

void copy(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace CipherDropClipboard
