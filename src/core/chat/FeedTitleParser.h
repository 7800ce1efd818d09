#pragma once
// Item and entry titles out of an RSS or Atom document, cleaned into single-line plain text for the
// wire's ticker. The feed's own title is never taken.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace FeedTitleParser {

// Bodies are read no further than this.
constexpr qsizetype maxBytes = 2000000;
constexpr int maxTitleCharacters = 140;

// At most `limit` cleaned titles in document order; whatever was read before malformed input stays.
QStringList titles(const QByteArray& data, int limit);

// Markup tags removed, control characters turned into spaces, white-space runs shrunk to one space,
// the ends trimmed, and cut to 140 characters with an ellipsis.
QString clean(const QString& raw);

} // namespace FeedTitleParser
