#pragma once
// The processes widget's rules: the parse of process lines ("pid share rssKiB comm", busiest first, as
// ProcessSampler writes them) into aligned rows, and what a failed read shows.
#include "core/base/Run.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ProcessList {

inline constexpr int maxRows = 12;
inline constexpr double period = 2;
inline const QString header = QStringLiteral("   PID   CPU%    MEM  COMMAND");

// One process line as a row: pid, share and memory each right-aligned in 6, then two spaces and the command
// (spaces inside it kept), "?" for a name that cleans to nothing. Absent for a line without four fields.
std::optional<QString> row(const QString& line);
// The rows of the first 12 non-empty lines that format.
QStringList rows(const QString& output);

struct Outcome {
    QStringList rows;
    std::optional<QString> failure; // set when the read failed; its output is not shown as processes
};
Outcome read(const Run::Result& result);
// The failure text for a read that did not succeed, its first output line after it when there is one.
QString failureText(const QString& output);

} // namespace ProcessList
