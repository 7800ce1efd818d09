#pragma once
#include <QStringList>

// The list with every repeat of an earlier string dropped (exact, case-sensitive); order kept.
QStringList uniq(const QStringList& list);
