#pragma once
// Every line on its way to an IRC server: no CR, LF or NUL inside it, never over the protocol's 510 bytes
// before CR LF, and a multi-line paste turned into a short list of single-line messages.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace IrcOutbound {

constexpr int maxPasteLines = 5;
constexpr std::uint64_t pastePaceNanos = 500'000'000; // between two pasted lines

inline const QString blockedMessage = QStringLiteral("Message blocked (control characters or over 510 bytes).");
inline const QString pasteCappedMessage = QStringLiteral("Paste capped at 5 lines (flood protection).");

bool isForbidden(char32_t c);

// The line as it may be sent (without CR LF), or nothing when it must not be sent. An over-long line has
// its trailing text cut on a character boundary; one that cannot be brought under the limit is refused.
std::optional<QString> sanitizeLine(const QString& line);

// Typed or pasted text → one message per non-blank line, NUL removed, spaces and tabs trimmed.
QStringList splitUserMessages(const QString& text);

struct CappedPaste {
    QStringList lines;
    bool truncated = false;
    bool operator==(const CappedPaste&) const = default;
};
CappedPaste cappedPaste(const QString& text);

// The longest run of whole characters from the start within `maxBytes` UTF-8 bytes.
QString truncateUTF8(const QString& text, qsizetype maxBytes);

} // namespace IrcOutbound
