#pragma once
// The git commands of the git pulse widget and the reading of their output. git runs without a shell and
// without taking optional locks or starting a file-system monitor, so polling a repository never gets in
// the way of the user's own git commands.
#include <QString>
#include <QStringList>

namespace GitPulse {

inline const QString git = QStringLiteral("/usr/bin/git");

struct Step {
    QStringList tail;
    double timeout;
};

// "--no-optional-locks", "-c", "core.fsmonitor=false", "-c", "core.untrackedCache=false", "-C", dir, tail...
QStringList gitArgs(const QString& dir, const QStringList& tail);

Step branch();
// The branch of a repository without a commit yet, where `branch()` fails: HEAD names a branch that has
// no commit to resolve to.
Step unbornBranch();
Step changes();
Step commits();

// The output's lines, empty ones dropped.
QStringList lines(const QString& out);
// The commit lines as shown: a subject is anyone's words, cleaned as any outside text.
QStringList subjects(const QString& out);

// Why git refused a folder, from the output of a failed command, for the user: its first line without
// git's "fatal: " or "error: ", after "git: " (e.g. "git: detected dubious ownership in repository at
// '/srv/repo'"). Empty when git only said that the folder is in no repository, or said nothing.
QString refusal(const QString& out);

} // namespace GitPulse
