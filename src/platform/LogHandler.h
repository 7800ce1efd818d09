#pragma once
// Diagnostics go to syslog (journald) and to stderr, each line prefixed with the program's name.
#include <QString>
#include <QtGlobal>

namespace LogHandler {

// The line as it is logged: messages that already start with the program's name ("QuorTerm: ...",
// "QuorTerm term wait ...") keep their own form; anything else gets "QuorTerm: " in front.
QString formatLine(const QString& message);

// syslog priority for a Qt message type.
int syslogPriority(QtMsgType type);

// Installs the handler for the whole process (idempotent).
void install();

} // namespace LogHandler
