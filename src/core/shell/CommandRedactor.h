#pragma once
// Masks whatever in a command line looks like a credential before the line is shown or kept anywhere:
// URL passwords, authorisation headers, bearer tokens, secret options and assignments, JSON secrets,
// passwords echoed into password readers, well-known token shapes, database-client passwords and long
// opaque tokens. Pure; the rule tables are built once and only read after that, so any thread may call it.
#include <QSet>
#include <QString>

namespace CommandRedactor {

inline const QString mask = QStringLiteral("\u2022\u2022\u2022\u2022");
inline constexpr qsizetype maxLength = 4096; // characters kept; the rest is dropped, never kept unmasked

// The programs whose "-p" option may carry a password glued to it.
const QSet<QString>& attachedP();

QString redact(const QString& text);

// The two word-based steps of `redact`; use `redact`.
QString redactAttachedP(const QString& text);
QString redactOpaqueTokens(const QString& text);

} // namespace CommandRedactor
