#pragma once
// Limits given in characters count what the user sees as one character (a grapheme cluster), not UTF-16
// units: an emoji with a skin tone or a letter with a combining accent is one.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace Graphemes {

qsizetype count(QStringView text);

// The first `limit` clusters of the text (all of it when it has fewer).
QString prefix(const QString& text, qsizetype limit);

// The text cut into its clusters, in order.
QStringList split(const QString& text);

// True when `position` falls between two clusters (or at either end of the text).
bool isBoundary(const QString& text, qsizetype position);

} // namespace Graphemes
