#pragma once
// The inline Markdown of the help book's texts: **bold**, *italics* and `code`, read into rich text
// (HTML for Qt's text widgets). Block syntax (lists, headings) is not read; whitespace is kept.
#include <QString>
#include <optional>

namespace InlineMarkdown {

// The rich text of `text`, or nothing when a mark is left open or closes out of order.
std::optional<QString> parse(const QString& text);

// parse(), or the text escaped and unstyled when it cannot be read.
QString toRichText(const QString& text);

} // namespace InlineMarkdown
