#pragma once
// The cipher drop's copy: the program's clipboard, given the line as plain text.
#include <QString>

class Clipboard;

namespace CipherDropClipboard {

void copy(Clipboard& clipboard, const QString& text);

} // namespace CipherDropClipboard
