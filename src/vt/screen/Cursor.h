#pragma once
// The cursor of the active screen: where the next character goes, and how it is shown.
#include "vt/screen/Terminal.h"

namespace vt {

struct Cursor {
    int row = 0; // screen coordinates
    int col = 0;
    bool pendingWrap = false; // a print at the last column waits for the next printable to wrap
    bool visible = true;
    CursorShape shape = CursorShape::Block;
    bool blinking = true;
};

} // namespace vt
