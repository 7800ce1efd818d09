#pragma once
// The one cleaner for text that comes from outside the program (a remote log line, a server's channel
// name, an ssh error, a feed) before it is shown in a widget. Such text may carry terminal escape
// sequences, control characters and the invisible bidirectional controls that make "#fake\u202Edrow"
// read as "#fakeword"; none of them may reach the screen.
#include <QString>
#include <QStringView>

namespace OutsideText {

// Escape sequences (CSI, OSC, DCS, SOS, PM, APC, and the two-character ones, in their 7-bit and C1
// forms; an unfinished one to the end of the text) are removed whole. A run of tabs and line breaks
// between two pieces of text becomes one space, and goes at either end; every other control
// character (Cc) goes. The bidi
// embeddings, overrides and isolates (U+202A…U+202E, U+2066…U+2069) and the direction marks (U+200E,
// U+200F, U+061C) go, so the text shows in the order it was written. Everything else stays.
QString clean(QStringView text);

// clean() for a text of several lines (a chat answer): each line is cleaned on its own, and the lines stay
// apart, one line feed between two (CR LF counts as one). A tab is a space, also at a line's start.
QString cleanLines(QStringView text);

// Only the escape sequences that begin with ESC removed, as clean() removes them; every other character,
// C1 controls included, stays for a reader with rules of its own for the rest (IRC's formatting codes).
QString withoutEscapes(QStringView text);

// clean() for a widget that reads "&" as a mnemonic marker (a button's label): "&" is doubled, so the
// text shows as written and no peer can give the widget a keyboard shortcut.
QString forButton(QStringView text);

// The bidi embeddings, overrides and isolates and the direction marks that clean() drops: invisible, they
// reorder the text around them ("\u202Etxt.exe" reads "exe.txt").
bool isBidiControl(char32_t c);

// Control and format characters (Unicode Cc and Cf): the class a feed title drops, the bidi controls
// and zero-width characters among them.
bool isControl(char32_t c);

} // namespace OutsideText
