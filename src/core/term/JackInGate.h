#pragma once
// The intro plays at most once per run: the first shell launch decides, whatever the setting says
// then, so a later tab, window or restart never plays it.
struct JackInGate {
    bool consumed = false;

    // True only for an enabled intro at the first call; every call consumes the gate.
    bool shouldPlay(bool enabled)
    {
        const bool play = enabled && !consumed;
        consumed = true;
        return play;
    }
};
