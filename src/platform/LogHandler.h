#pragma once
// Diagnostics go to syslog (journald), each line prefixed with the program's name. stderr gets only what a
// user should know of (warnings and worse), or every line when QUORTERM_DEBUG is set to 1.
#include <QString>
#include <QtGlobal>

namespace LogHandler {

// The line as it is logged: messages that already start with the program's name ("QuorTerm: ...",
// "QuorTerm term wait ...") keep their own form; anything else gets "QuorTerm: " in front.
QString formatLine(const QString& message);

// syslog priority for a Qt message type.
int syslogPriority(QtMsgType type);

// Whether a message of this type is written to stderr too.
bool showsOnStderr(QtMsgType type, bool debug);

// QUORTERM_DEBUG=1: every diagnostic on stderr.
bool debugFromEnvironment();

// Installs the handler for the whole process (idempotent).
void install();

} // namespace LogHandler
