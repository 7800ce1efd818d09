#pragma once
// The jobs a shell holds: at its prompt every child process of an interactive shell is one of its
// jobs (running in the background or stopped). A restart would hang them up.
#include <QtGlobal>

namespace ShellJobs {

// How many processes have `shellPID` as their parent; 0 for no shell (pid <= 0) or when the process
// table cannot be read.
int count(qint64 shellPID);

} // namespace ShellJobs
