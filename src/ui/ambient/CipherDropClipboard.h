#pragma once
// The cipher drop's copy: the desktop clipboard, emptied and then given the line as plain text.
#include <QString>

namespace CipherDropClipboard {

void copy(const QString& text);

} // namespace CipherDropClipboard
