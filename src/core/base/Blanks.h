#pragma once
// The one blank trimmer. Blanks are horizontal white space: tabs and every Unicode space separator, or
// only ASCII spaces and tabs where a rule asks for exactly those. Line breaks are never blank, so a value
// that is only a line break counts as set.
#include <QString>
#include <QStringView>

enum class BlankSet {
    horizontal,    // tab and every space separator (U+0020, U+00A0, U+2000…U+200A, U+3000, ...)
    spacesAndTabs, // U+0020 and tab only
};

bool isBlankCharacter(QChar c, BlankSet set = BlankSet::horizontal);
QString trimmedBlanks(QStringView text, BlankSet set = BlankSet::horizontal);
