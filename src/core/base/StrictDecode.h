#pragma once
// Decoders for text that arrives from shells and URLs. Unlike Qt's own they refuse anything malformed
// instead of skipping or replacing it, so a garbled report is dropped rather than acted on.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace StrictDecode {

// The value of one hex digit, 0 to 15; -1 for any other character. ASCII digits only: a full-width "Ｆ"
// is no digit.
int hexDigit(QChar c);

// RFC 4648 base64 with the standard alphabet and "=" padding to a multiple of four characters. Any other
// character (blanks and line breaks included), missing padding or padding before the end fails.
std::optional<QByteArray> base64(QStringView text);

// Well-formed UTF-8 only: no overlong forms, surrogates, code points above U+10FFFF or cut sequences.
bool isValidUtf8(QByteArrayView bytes);
std::optional<QString> utf8(QByteArrayView bytes);

// base64 whose bytes must be valid UTF-8.
std::optional<QString> base64Text(QStringView text);

// Percent escapes ("%" and two hex digits) decoded as UTF-8. A "%" without two hex digits after it, or
// escaped bytes that do not form valid UTF-8, fail.
std::optional<QString> percent(QStringView text);

} // namespace StrictDecode
