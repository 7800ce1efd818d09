#pragma once
// How a list the user types into a setting is read: "a, b,,c" is a, b, c.
#include <QString>
#include <QStringList>

// Split at every comma and every space (only those: a tab stays inside its item), empty items dropped,
// nothing else trimmed.
QStringList csv(const QString& text);
