#pragma once
// Which IRC lines carry credentials and must never be shown in clear, and the cleaning every text gets
// before display: formatting codes, control characters and the invisible marks that reorder or hide text.
#include <QSet>
#include <QString>

namespace IrcRedaction {

inline const QString mask = QStringLiteral("*** REDACTED (credential line) ***");

// Upper-case NickServ verbs that carry (or set) a secret, and the few that never do.
const QSet<QString>& nickServSecretVerbs();
const QSet<QString>& nickServPublicVerbs();

// Trimmed, every run of white space one space.
QString normalize(const QString& text);

// A raw IRC line (sent or received) that carries a credential.
bool isSensitive(const QString& line);
// The mask for a sensitive line, else the line cleaned for display.
QString redact(const QString& line);
QString sanitizeForDisplay(const QString& text);

// Typed text that the channel box routes to NickServ or refuses: never ordinary channel chat.
bool isChannelSecretAttempt(const QString& text);

// "NickServ" or "NS" (any case), ignoring one leading ":" and anything from "@" or ",".
bool isNickServName(const QString& name);
// `text` (upper-cased, normalised) is a secret NickServ verb alone or followed by a space.
bool nickServSecretVerb(const QString& text);

} // namespace IrcRedaction
