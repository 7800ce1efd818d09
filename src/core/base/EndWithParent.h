#pragma once
// A long-lived tool (ssh … tail -F) must not outlive the program, even one killed without a chance to
// clean up: the kernel sends the child SIGTERM when the program dies. Set before start(); the process
// must be started from a thread that lives as long as the program (the main thread): the kernel
// watches the thread that started the child, not the whole process.
class QProcess;

void endWithParent(QProcess& process);
