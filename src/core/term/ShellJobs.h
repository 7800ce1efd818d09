#pragma once
// The jobs a shell holds: at its prompt every child process of an interactive shell is one of its
// jobs (running in the background or stopped). A restart would hang them up.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace ShellJobs {

// How many processes have `shellPID` as their parent; 0 for no shell (pid <= 0) or when the process
// table cannot be read.
int count(qint64 shellPID);

// The name of the program that holds the terminal when that is not the shell: `foregroundGroup` is the
// terminal's foreground process group. None at the prompt (the group is the shell's own), for no
// group (<= 0) and for a group that has ended. A child that is the window's own command rather than
// a shell (`childIsCommand`) is a program like any other while it holds the terminal.
std::optional<QString> foregroundProgram(qint64 shellPID, qint64 foregroundGroup, bool childIsCommand = false);

} // namespace ShellJobs
