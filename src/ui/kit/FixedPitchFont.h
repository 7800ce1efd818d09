#pragma once
// The desktop's fixed-pitch font, made sure to be fixed pitch: "monospace" follows whatever fonts a machine
// has, and some of them (Noto Sans Mono among them) are not reported as fixed pitch, which would turn the
// chrome and the terminal proportional.
#include <QFont>

namespace FixedPitchFont {

// The system's fixed-pitch font, or the first fixed-pitch face installed when that one is not.
QFont system();

// `candidate` when its face is fixed pitch; else a fixed-pitch face with its size and weight.
QFont ensure(const QFont& candidate);

} // namespace FixedPitchFont
