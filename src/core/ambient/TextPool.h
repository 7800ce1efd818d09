#pragma once
// The built-in text pools of the ambient widgets live in data files compiled in as resources
// (resources/ambient), one text per line.
#include <QString>
#include <QStringList>

namespace TextPool {

// The file's non-empty lines, in order; empty when the file is missing.
QStringList load(const QString& path);

} // namespace TextPool
