#pragma once
// The processes widget's rules: the ps run, the parse of its lines into aligned rows, and what a failed
// run shows. procps' ps takes the SysV column list with empty titles (no header line) and sorts by
// processor share itself.
#include "core/base/Run.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ProcessList {

inline constexpr int maxRows = 12;
inline constexpr double timeout = 4;
inline constexpr double period = 2;
inline const QString header = QStringLiteral("   PID   CPU%    MEM  COMMAND");

QStringList candidates(); // where ps lives on Debian
QStringList arguments();  // -Ao pid=,pcpu=,rss=,comm= --sort=-pcpu

// One ps line as a row: pid, share and memory each right-aligned in 6, then two spaces and the command
// (spaces inside it kept). Absent for a line without four fields.
std::optional<QString> row(const QString& line);
// The rows of the first 12 non-empty lines that format.
QStringList rows(const QString& output);

struct Outcome {
    QStringList rows;
    std::optional<QString> failure; // set when the run failed; its output is not shown as processes
};
Outcome read(const Run::Result& result);
// The failure text for a run that did not succeed, its first output line after it when there is one.
QString failureText(const QString& output);

} // namespace ProcessList
