#pragma once
// A tool tip guesses its format like a label does, so a folder, title or server line that looks like
// markup would render as markup. This gives the text back as it is when no guess can go wrong, else
// escaped so that it shows as written.
#include <QString>

QString plainToolTip(const QString& text);
