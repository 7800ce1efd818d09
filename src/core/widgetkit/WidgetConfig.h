#pragma once
// A drawer slot's settings: a flat text-to-text dictionary. A blank or absent value means the widget's
// default, so every widget reads its keys through value() and never looks at the raw entry.
#include "core/base/Blanks.h"

#include <QMap>
#include <QString>

using WidgetConfig = QMap<QString, QString>;

// The key's value trimmed of blanks, or `fallback` exactly as given when that leaves nothing (a missing
// key counts as the empty text).
QString value(const WidgetConfig& config, const QString& key, const QString& fallback);
