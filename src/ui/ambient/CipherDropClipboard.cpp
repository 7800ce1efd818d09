/*
 * Hands the line to the program's clipboard service unchanged.
 */
#include "ui/ambient/CipherDropClipboard.h"

#include "core/system/Clipboard.h"

namespace CipherDropClipboard {

void copy(Clipboard& clipboard, const QString& text)
{
    clipboard.put(text);
}

} // namespace CipherDropClipboard
