#pragma once
// The program-wide objects that some widgets share. The application makes them once and hands them down
// through the drawer to every slot's context; a widget outside the program (a test, a preview) gets none
// and does without.
class AudioViz;

struct WidgetServices {
    // The audio level source the now-playing equaliser and the beat grid share.
    AudioViz* eqShared = nullptr;

    bool operator==(const WidgetServices&) const = default;
};
