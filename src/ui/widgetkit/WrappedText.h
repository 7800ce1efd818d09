#pragma once
// Text wrapped into a panel's width in a bounded number of lines: words break where they can, a word
// wider than the line (a spaceless message, a long address) breaks anywhere, and text that needs more
// lines than there are ends in "…" on the last one.
#include <QFont>
#include <QStringList>

namespace WrappedText {

// The lines `text` takes at `width` in `font`, at most `maxLines` of them (no bound when below 1).
QStringList lines(const QString& text, const QFont& font, double width, int maxLines = 0);

} // namespace WrappedText
